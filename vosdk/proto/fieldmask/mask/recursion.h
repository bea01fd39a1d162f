// The depth limit of every recursive walk over masks and messages, and how a failure deep
// inside such a walk is reported.
//
// A walk starts at depth 0 and fails at depth 1000 with the error "recursion too deep"
// (kind RecursionTooDeepError), so a mask holds paths of at most 999 keys. On the way out,
// each level puts its own context in front of the failure ("spec: ", "*: ", "items[2]: ").
// WalkError collects those prefixes and builds the text once, at the top, so a failure at
// depth 1000 costs time linear in its text rather than one copy of it per level:
//
//   WalkResult<Mask> CopyAt(const Mask& m, int depth) {
//     if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
//     ...
//     if (!child) return std::unexpected(std::move(child.error()).Within(key, ": "));
//   }
//   Result<Mask> Copy() const { return ToResult(CopyAt(*this, 0)); }
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_RECURSION_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_RECURSION_H_

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vosdk::fieldmask::mask {

/// The depth at which every recursive walk stops; the root has depth 0.
inline constexpr int kMaxDepth = 1000;

/// The kind of the error of a walk that reached kMaxDepth.
struct RecursionTooDeepError : quorix::ErrorKind {};

/// The error "recursion too deep", of kind RecursionTooDeepError.
quorix::Error ErrRecursionTooDeep();

/// A failure inside a recursive walk: the innermost error and the context texts that the
/// levels above it added, innermost first.
class WalkError {
 public:
  /// A failure with the given innermost error.
  explicit WalkError(quorix::Error cause) : cause_(std::move(cause)) {}
  /// A failure whose innermost error has the given text.
  explicit WalkError(std::string message) : cause_(quorix::Error(std::move(message))) {}

  /// The failure of a walk that reached kMaxDepth.
  static WalkError RecursionTooDeep() { return WalkError(ErrRecursionTooDeep()); }

  /// Puts the concatenated parts in front of the text collected so far.
  template <typename... Parts>
  WalkError&& Within(const Parts&... parts) && {
    std::string prefix;
    (prefix.append(std::string_view(parts)), ...);
    prefixes_.push_back(std::move(prefix));
    return std::move(*this);
  }

  /// The error: the prefixes, outermost first, then the innermost error's text, which
  /// stays reachable as the cause.
  quorix::Error ToError() &&;

 private:
  quorix::Error cause_;
  std::vector<std::string> prefixes_;  // innermost first
};

/// The result of one step of a recursive walk.
template <typename T>
using WalkResult = std::expected<T, WalkError>;

/// The public form of a walk's result.
template <typename T>
quorix::Result<T> ToResult(WalkResult<T>&& r) {
  if (!r) return std::unexpected(std::move(r.error()).ToError());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

/// Shorthand for `std::unexpected(WalkError(error))`.
inline std::unexpected<WalkError> WalkFail(quorix::Error error) {
  return std::unexpected<WalkError>(WalkError(std::move(error)));
}

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_RECURSION_H_
