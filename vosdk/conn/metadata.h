// Metadata: the request or response headers of one gRPC call.
//
// Keys are case-insensitive and kept in lower case, as gRPC sends them; a key may hold
// several values, kept in the order they were added.
//
//   Metadata md;
//   md.Set("Authorization", "Bearer x");   // stored under "authorization"
//   for (std::string_view v : md.Get("authorization")) ...
#ifndef QUORIX_VOSDK_CONN_METADATA_H_
#define QUORIX_VOSDK_CONN_METADATA_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vosdk::conn {

/// An ordered multimap of lower-case keys to text values.
class Metadata {
 public:
  using Entry = std::pair<std::string, std::string>;

  Metadata() = default;
  /// Metadata holding `entries` in order; keys are lower-cased.
  Metadata(std::initializer_list<Entry> entries);

  /// The values under `key` (any case), in order; empty when there are none.
  std::vector<std::string_view> Get(std::string_view key) const;
  /// The first value under `key`, or empty text.
  std::string_view First(std::string_view key) const;
  /// Whether at least one value is stored under `key`.
  bool Has(std::string_view key) const;
  /// Adds one value under `key`, after the values already there.
  void Append(std::string_view key, std::string_view value);
  /// Replaces every value under `key` by the single `value`.
  void Set(std::string_view key, std::string_view value);
  /// Replaces every value under `key` by `values` (none removes the key).
  void Set(std::string_view key, const std::vector<std::string>& values);
  /// Removes every value under `key`.
  void Remove(std::string_view key);
  /// A copy with `value` as the only value under `key`, placed last as Set places it:
  /// what `Metadata md = other; md.Set(key, value);` makes, its entries sized once.
  Metadata With(std::string_view key, std::string value) const;

  /// Every entry in the order added.
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  friend bool operator==(const Metadata&, const Metadata&) = default;

 private:
  std::vector<Entry> entries_;
};

/// `key` in lower case (ASCII only, as gRPC metadata keys are).
std::string LowerKey(std::string_view key);

/// Why gRPC could not send `value` under `key`, or empty when it can: a key must be
/// non-empty and of lower-case letters, digits, "-", "_" and "."; the value of a binary
/// key (one ending in "-bin") may hold any bytes, any other only printable ASCII
/// (0x20-0x7E). gRPC ends the program on a call with any other header.
std::string_view HeaderFault(std::string_view key, std::string_view value);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_METADATA_H_
