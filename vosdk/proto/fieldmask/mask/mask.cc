#include "vosdk/proto/fieldmask/mask/mask.h"

#include <vector>

#include "vosdk/proto/fieldmask/mask/field_path.h"

namespace vosdk::fieldmask::mask {

using quorix::Error;
using quorix::Result;
using quorix::Status;

Mask::~Mask() {
  // Tear the tree down with an explicit stack: a chain built by hand or by
  // FieldPath::ToMask may be far deeper than the call stack allows.
  if (!any_ && field_parts_.empty()) return;
  std::vector<std::unique_ptr<Mask>> pending;
  const auto detach = [&pending](Mask& m) {
    if (m.any_) pending.push_back(std::move(m.any_));
    for (auto& [key, sub] : m.field_parts_) {
      if (sub) pending.push_back(std::move(sub));
    }
    m.field_parts_.clear();
  };
  detach(*this);
  while (!pending.empty()) {
    std::unique_ptr<Mask> m = std::move(pending.back());
    pending.pop_back();
    detach(*m);
  }
}

Mask& Mask::operator=(Mask&& other) noexcept {
  if (this != &other) {
    Mask old(std::move(*this));  // destroyed iteratively at the end of this scope
    any_ = std::move(other.any_);
    field_parts_ = std::move(other.field_parts_);
    other.field_parts_.clear();
  }
  return *this;
}

Mask& Mask::MutableAny() {
  if (!any_) any_ = std::make_unique<Mask>();
  return *any_;
}

const Mask* Mask::Find(std::string_view key) const {
  auto it = field_parts_.find(key);
  return it == field_parts_.end() ? nullptr : it->second.get();
}

Mask& Mask::MutablePart(std::string_view key) {
  auto it = field_parts_.find(key);
  if (it == field_parts_.end()) {
    it = field_parts_.emplace(FieldKey(key), nullptr).first;
  }
  if (!it->second) it->second = std::make_unique<Mask>();
  return *it->second;
}

bool Mask::IsEmpty() const {
  if (any_) return false;
  for (const auto& [key, sub] : field_parts_) {
    if (sub) return false;
  }
  return true;
}

Result<FieldPath> Mask::ToFieldPath() const {
  // A chain has no branches, so a loop walks it; the keys seen so far are the context of
  // a failure ("a: b: wildcard in the mask").
  FieldPath path;
  const Mask* node = this;
  for (int depth = 0;; ++depth) {
    const auto fail = [&](std::string_view what) -> Result<FieldPath> {
      std::string text;
      for (const FieldKey& k : path.keys()) text.append(k).append(": ");
      if (what.empty()) {
        Error cause = ErrRecursionTooDeep();
        text += cause.Message();
        if (path.empty()) return std::unexpected(std::move(cause));
        return std::unexpected(Error::WithCause(std::move(text), std::move(cause)));
      }
      text += what;
      return quorix::Fail(std::move(text));
    };
    if (depth >= kMaxDepth) return fail("");
    if (node->any()) return fail("wildcard in the mask");
    const Mask* next = nullptr;
    const FieldKey* next_key = nullptr;
    for (const auto& [key, sub] : node->field_parts()) {
      if (!sub) continue;
      if (next) return fail("multiple paths in the mask");
      next = sub.get();
      next_key = &key;
    }
    if (!next) return path;
    path.Push(*next_key);
    node = next;
  }
}

bool Mask::IsFieldPath() const { return ToFieldPath().has_value(); }

std::string Mask::String() const {
  auto text = Marshal();
  if (!text) return "Mask<not-marshalable " + text.error().Message() + ">";
  return "Mask<" + *text + ">";
}

namespace {

// Absent nodes compare before the depth, so masks with paths of 999 keys compare.
bool EqualAt(const Mask* p, const Mask* q, int depth) {
  if (!p || !q) return p == q;
  if (depth >= kMaxDepth) return false;
  if (!EqualAt(p->any(), q->any(), depth + 1)) return false;
  for (const auto& [key, sub] : p->field_parts()) {
    if (!EqualAt(sub.get(), q->Find(key), depth + 1)) return false;
  }
  for (const auto& [key, sub] : q->field_parts()) {
    if (sub && !p->field_parts().contains(key)) return false;
  }
  return true;
}

}  // namespace

bool Mask::Equal(const Mask& other) const { return EqualAt(this, &other, 0); }

bool Equal(const Mask* a, const Mask* b) { return EqualAt(a, b, 0); }

SubMask SubMask::Borrowed(const Mask* mask) {
  SubMask s;
  s.mask_ = mask;
  return s;
}

SubMask SubMask::Owned(Mask mask) {
  SubMask s;
  s.owner_ = std::make_shared<const Mask>(std::move(mask));
  s.mask_ = s.owner_.get();
  return s;
}

Result<SubMask> Mask::GetSubMask(std::string_view key) const {
  const Mask* own = Find(key);
  if (!own) return SubMask::Borrowed(any_.get());
  if (!any_) return SubMask::Borrowed(own);
  auto copy = own->Copy();
  if (!copy) return std::unexpected(Error::Wrap("failed to copy key mask", copy.error()));
  if (auto merged = copy->Merge(any_.get()); !merged) {
    return std::unexpected(
        Error::Wrap("failed to merge key mask with wildcard mask", merged.error()));
  }
  return SubMask::Owned(std::move(*copy));
}

Result<SubMask> Mask::GetSubMaskByPath(const FieldPath& path) const {
  SubMask current = SubMask::Borrowed(this);
  for (size_t i = 0; i < path.size(); ++i) {
    auto next = current->GetSubMask(path[i]);
    if (!next) {
      const FieldPath before(std::vector<FieldKey>(path.keys().begin(), path.keys().begin() + i));
      return std::unexpected(
          Error::Wrap("failed to get field mask at path " + before.String(), next.error()));
    }
    if (!*next) return SubMask();
    // A borrowed result points into `current`; keep what owns it alive.
    if (!next->owner_) next->owner_ = current.owner_;
    current = std::move(*next);
  }
  return current;
}

}  // namespace vosdk::fieldmask::mask
