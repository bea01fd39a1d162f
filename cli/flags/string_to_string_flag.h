// StringToStringFlag: a key=value map flag over a map the caller owns (in the generated
// commands, a map field of the request message, such as a resource's labels).
//
//   --labels a=1,b=2         two pairs
//   --labels env=a,b         one "=": the whole text is one pair (env → "a,b")
//   --labels '"a=1,2",b=3'   otherwise one CSV record of items (a → "1,2", b → "3")
//
// The first non-empty use replaces the map (a default map is dropped, not merged); later
// uses add to it, a later key overwriting an earlier one. An empty text before any other
// use empties the map; after one it changes nothing. An item without "=" fails with
// "<item> must be formatted as key=value" and stores nothing. The text form is the
// sorted pairs as one CSV record in brackets: "[a=1,b=2]", "[]" when empty.
#ifndef QUORIX_CLI_FLAGS_STRING_TO_STRING_FLAG_H_
#define QUORIX_CLI_FLAGS_STRING_TO_STRING_FLAG_H_

#include <google/protobuf/map.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/flags/value.h"

namespace quorix::cli::flags {

/// The parsed pairs of one use, or the error; see the file comment.
Result<std::vector<std::pair<std::string, std::string>>> ParseStringToStringItems(
    std::string_view text);
/// The text form of sorted "key=value" items: "[a=1,b=2]".
std::string FormatStringToStringItems(std::vector<std::string> items);

/// See the file comment; "stringToString" in help. `MapT` is a string-to-string map with
/// clear, insert_or_assign-like operator[] and iteration (std::map or a protobuf Map).
template <typename MapT>
class BasicStringToStringFlag final : public Value {
 public:
  /// Binds the flag to `*value`, which must outlive it.
  explicit BasicStringToStringFlag(MapT* value) : value_(value) {}

  std::string String() const override {
    std::vector<std::string> items;
    items.reserve(value_->size());
    for (const auto& [k, v] : *value_) items.push_back(std::string(k) + "=" + std::string(v));
    return FormatStringToStringItems(std::move(items));
  }

  Status Set(std::string_view text) override {
    if (text.empty()) {
      if (!changed_) value_->clear();
      return Ok();
    }
    auto items = ParseStringToStringItems(text);
    if (!items) return Fail(items.error());
    if (!changed_) value_->clear();
    for (auto& [k, v] : *items) (*value_)[k] = std::move(v);
    changed_ = true;
    return Ok();
  }

  std::string_view Type() const override { return "stringToString"; }

 private:
  MapT* value_;
  bool changed_ = false;  // false until the first non-empty use
};

/// Over a map field of a protocol-buffer message.
using StringToStringFlag = BasicStringToStringFlag<google::protobuf::Map<std::string, std::string>>;
/// Over a std::map.
using StdStringToStringFlag = BasicStringToStringFlag<std::map<std::string, std::string>>;

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_STRING_TO_STRING_FLAG_H_
