// Mask: a tree of field keys that names a set of places inside a protocol-buffer message.
//
// One tree type serves three roles, told apart by the operation that reads it:
//   - a reset mask names the fields an update resets although the request leaves them
//     empty (the X-ResetMask request header);
//   - a select mask names the fields that output keeps (the columns of `table` output);
//   - an input mask names the fields that a JSON or YAML request document contains.
//
// Each node has a wildcard part (`any`, written "*"), which applies to every key at its
// level, and a table of sub-masks by key. A present node without wildcard and without
// entries is a leaf: the whole field it hangs under. The empty root names nothing.
//
//   Result<Mask> m = Parse("spec.(size_bytes,type),metadata.labels");
//   m->Marshal();              // "metadata.labels,spec.(size_bytes,type)"
//   m->GetSubMask("spec");     // size_bytes,type
//
// A table entry may hold a null sub-mask only when code builds the tree by hand; such an
// entry counts as absent everywhere. Every node owns its sub-masks; masks built by this
// package share no node. Every recursive operation stops at depth 1000 (recursion.h).
// A mask may be read by several threads at once; changing it needs exclusive use.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/field_key.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/recursion.h"

namespace vosdk::fieldmask::mask {

class SubMask;

/// One node of a mask tree; see the file comment.
class Mask {
 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

 public:
  /// The sub-masks of a node by key; a null value counts as absent.
  using FieldParts = std::unordered_map<FieldKey, std::unique_ptr<Mask>, KeyHash, std::equal_to<>>;

  /// An empty mask: no wildcard, no entries.
  Mask() = default;
  ~Mask();
  Mask(Mask&& other) noexcept = default;
  Mask& operator=(Mask&& other) noexcept;
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

  // --- The tree ---

  /// The wildcard part, or null.
  const Mask* any() const { return any_.get(); }
  /// The wildcard part, created empty when missing.
  Mask& MutableAny();
  /// Replaces the wildcard part; null removes it.
  void SetAny(std::unique_ptr<Mask> any) { any_ = std::move(any); }

  /// The table of sub-masks by key.
  const FieldParts& field_parts() const { return field_parts_; }
  /// The table, for building masks by hand.
  FieldParts& mutable_field_parts() { return field_parts_; }
  /// The present sub-mask of `key`, or null.
  const Mask* Find(std::string_view key) const;
  /// The present sub-mask of `key`, created as a leaf when missing or null.
  Mask& MutablePart(std::string_view key);

  /// Whether the node has no wildcard part and no present sub-mask.
  bool IsEmpty() const;

  // --- Copy, merge, conversion to a path ---

  /// An independent deep copy.
  quorix::Result<Mask> Copy() const;

  /// Adds `other` to this mask in place: a union of paths in which a leaf takes the other
  /// side's deeper nodes (a merged with a.b gives a.b). A null or empty `other` changes
  /// nothing; `other` is only read and none of its nodes is shared. A merge that fails
  /// may leave this mask partly changed.
  quorix::Status Merge(const Mask* other);
  /// Merge with a mask that exists.
  quorix::Status Merge(const Mask& other) { return Merge(&other); }

  /// The one path that a single chain of nodes names; the empty mask gives the empty path.
  /// Fails with "wildcard in the mask" or "multiple paths in the mask".
  quorix::Result<FieldPath> ToFieldPath() const;
  /// Whether ToFieldPath succeeds.
  bool IsFieldPath() const;

  // --- Text ---

  /// The mask text: entries sorted byte-wise and joined with ",", a single nested entry
  /// after ".", several inside ".(" and ")", the wildcard as "*", keys quoted when not plain.
  quorix::Result<std::string> Marshal() const;
  /// Parses `text` and replaces this mask with the result; a parse error leaves it unchanged.
  quorix::Status UnmarshalText(std::string_view text);
  /// "Mask<" + text + ">", or "Mask<not-marshalable " + error + ">".
  std::string String() const;

  // --- Comparison and sub-masks ---

  /// Whether both trees have the same nodes; false at depth 1000.
  bool Equal(const Mask& other) const;

  /// The sub-mask that applies below `key`: the key's own sub-mask merged with the
  /// wildcard part. Borrows this mask's nodes where no merge is needed; null when neither
  /// the key nor a wildcard is present.
  quorix::Result<SubMask> GetSubMask(std::string_view key) const;
  /// GetSubMask key by key along `path`; the empty path gives this mask itself.
  quorix::Result<SubMask> GetSubMaskByPath(const FieldPath& path) const;

  // --- Intersections and subtractions ---

  /// The intersection of two reset masks: a node wherever both hold one, through a key or
  /// a wildcard part (*.x with a.y gives a). A leaf does not take the other side's deeper
  /// nodes (a with a.b gives a).
  quorix::Result<Mask> IntersectResetMask(const Mask& other) const;
  /// The intersection key by key, wildcard with wildcard only (*.x with a.y is empty).
  quorix::Result<Mask> IntersectDumb(const Mask& other) const;

  /// Removes `other` key by key, wildcard from wildcard; a key left empty is removed
  /// (a minus a.b is empty, a.b minus a stays a.b).
  quorix::Status SubtractDumb(const Mask& other);
  /// As SubtractDumb, with `other`'s wildcard part also taken from every key (a minus * is
  /// empty).
  quorix::Status SubtractResetMask(const Mask& other);
  /// Subtraction that keeps a whole-field reset which `other` only cuts into: a minus a.b
  /// stays a, a.b minus a is empty, a.b.c minus a.b is empty.
  quorix::Status SubtractResetMaskPreservingAncestors(const Mask& other);

  /// (unknown, partly): (true, false) when `path` is selected by this mask read as a select
  /// mask and lies inside, or at the end of, a reset path; otherwise (false, whether the
  /// path matches this mask read as a reset mask). A path of 1000 keys gives (false, false).
  std::pair<bool, bool> PathUnknownStatus(const FieldPath& path) const;
  /// The first result of PathUnknownStatus.
  bool IsPathUnknown(const FieldPath& path) const { return PathUnknownStatus(path).first; }

 private:
  std::unique_ptr<Mask> any_;
  FieldParts field_parts_;
};

/// Whether two masks are equal; null equals only null.
bool Equal(const Mask* a, const Mask* b);

/// The result of GetSubMask: a mask that is either borrowed from the mask it was taken from
/// (valid while that mask lives and is not changed) or owned. Null when there is none.
class SubMask {
 public:
  /// No sub-mask.
  SubMask() = default;
  /// A sub-mask borrowed from a mask that outlives this value; null gives none.
  static SubMask Borrowed(const Mask* mask);
  /// A sub-mask of its own.
  static SubMask Owned(Mask mask);

  /// The mask, or null.
  const Mask* get() const { return mask_; }
  /// Whether there is a sub-mask.
  explicit operator bool() const { return mask_ != nullptr; }
  const Mask& operator*() const { return *mask_; }
  const Mask* operator->() const { return mask_; }

 private:
  friend class Mask;
  std::shared_ptr<const Mask> owner_;  // keeps an owned mask (and what borrows from it) alive
  const Mask* mask_ = nullptr;
};

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_H_
