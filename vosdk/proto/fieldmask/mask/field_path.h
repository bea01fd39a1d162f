// FieldPath: a list of field keys from the top message downwards; the empty path is the
// top message itself. Its text is that of a mask made of one chain of nodes ("spec.size").
//
// Besides building and comparing paths, it answers how a mask treats a path:
//   - MatchesResetMask: the path ends at a node of a reset mask (a.b matches a.b; a matches
//     a.b; a.b does not match a, which resets all of a but names no a.b node);
//   - MatchesSelectMask: the path leads to selected fields or lies inside one (a matches the
//     select mask a.b, a.b matches the select mask a; every path matches an empty one).
// Paths of 1000 keys or more match nothing.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_PATH_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_PATH_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/field_key.h"

namespace vosdk::fieldmask::mask {

class Mask;

/// A path of field keys; see the file comment.
class FieldPath {
 public:
  /// The empty path.
  FieldPath() = default;
  /// A path holding `keys` (NewFieldPath).
  explicit FieldPath(std::vector<FieldKey> keys) : keys_(std::move(keys)) {}
  /// A path holding copies of `keys`.
  FieldPath(std::initializer_list<std::string_view> keys);

  /// The keys, top first.
  const std::vector<FieldKey>& keys() const { return keys_; }
  /// The number of keys.
  size_t size() const { return keys_.size(); }
  /// Whether the path has no keys.
  bool empty() const { return keys_.empty(); }
  /// The key at `i`.
  const FieldKey& operator[](size_t i) const { return keys_[i]; }
  /// Appends a key in place.
  void Push(FieldKey key) { keys_.push_back(std::move(key)); }

  /// The path printed as a chain mask ("a.b.c", keys quoted where needed); fails only for a
  /// path of 1000 keys or more.
  quorix::Result<std::string> Marshal() const;
  /// The text, or "FieldPath<not-marshalable " + error + ">".
  std::string String() const;
  /// Parses `text` as a mask that names exactly one path. A parse error leaves the path
  /// unchanged; a conversion error ("multiple paths in the mask") leaves it empty.
  quorix::Status UnmarshalText(std::string_view text);

  /// A new path: these keys followed by `more`.
  FieldPath Join(std::span<const FieldKey> more) const;
  /// A new path: these keys followed by `more`.
  FieldPath Join(std::initializer_list<std::string_view> more) const;
  /// The path without its last key; the empty path gives the empty path.
  FieldPath Parent() const;
  /// A mask of one chain of nodes, one per key, ending in a leaf; the empty path gives the
  /// empty mask.
  Mask ToMask() const;

  /// Whether both paths have the same keys in order.
  bool Equal(const FieldPath& other) const { return keys_ == other.keys_; }
  friend bool operator==(const FieldPath& a, const FieldPath& b) { return a.keys_ == b.keys_; }
  /// Whether this path is shorter than `other` and `other` begins with its keys.
  bool IsPrefixOf(const FieldPath& other) const;

  /// Whether the path ends at a node of `mask` read as a reset mask (null: false).
  bool MatchesResetMask(const Mask* mask) const { return MatchesResetMaskFinal(mask).first; }
  /// (matches, final): final when a matching branch ends at a leaf.
  std::pair<bool, bool> MatchesResetMaskFinal(const Mask* mask) const;
  /// Whether `mask` read as a select mask selects the path; a null or empty mask selects
  /// every path.
  bool MatchesSelectMask(const Mask* mask) const { return MatchesSelectMaskInner(mask).first; }
  /// (matches, inner): inner when the path lies strictly inside a selected field.
  std::pair<bool, bool> MatchesSelectMaskInner(const Mask* mask) const;

 private:
  std::vector<FieldKey> keys_;
};

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_PATH_H_
