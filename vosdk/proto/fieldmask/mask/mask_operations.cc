// Intersections, subtractions and the unknown-path test of masks.
#include <vector>

#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/mask_walks.h"

namespace vosdk::fieldmask::mask {
namespace {

using Owned = std::unique_ptr<Mask>;

constexpr std::string_view kTimes = "\u00d7";

// The intersections test for absent nodes before the depth: the absent wildcard parts
// below a leaf at depth 999 are no deeper part of either mask.
WalkResult<Owned> IntersectReset(const Mask* p, const Mask* q, int depth) {
  if (!p || !q) return Owned();
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  auto n = std::make_unique<Mask>();
  auto any = IntersectReset(p->any(), q->any(), depth + 1);
  if (!any) return std::unexpected(std::move(any.error()).Within("*", kTimes, "*: "));
  n->SetAny(std::move(*any));
  auto& parts = n->mutable_field_parts();
  // Stores `r` under `key`, merged with what is there already.
  const auto store = [&](const FieldKey& key, Owned r, std::string_view left,
                         std::string_view right) -> WalkResult<void> {
    auto it = parts.find(key);
    if (it != parts.end() && it->second) {
      auto merged = internal::MergeAt(*r, it->second.get(), 0);
      if (!merged) {
        return std::unexpected(std::move(merged.error()).Within(left, kTimes, right, ": Merge: "));
      }
      it->second = std::move(r);
    } else {
      parts.insert_or_assign(key, std::move(r));
    }
    return {};
  };
  if (q->any()) {
    for (const auto& [key, sub] : p->field_parts()) {
      auto r = IntersectReset(sub.get(), q->any(), depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within(key, kTimes, "*: "));
      if (*r) parts.insert_or_assign(key, std::move(*r));
    }
  }
  if (p->any()) {
    for (const auto& [key, sub] : q->field_parts()) {
      auto r = IntersectReset(p->any(), sub.get(), depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within("*", kTimes, key, ": "));
      if (*r) {
        if (auto s = store(key, std::move(*r), "*", key); !s)
          return std::unexpected(std::move(s.error()));
      }
    }
  }
  for (const auto& [key, sub] : p->field_parts()) {
    auto r = IntersectReset(sub.get(), q->Find(key), depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within(key, kTimes, key, ": "));
    if (*r) {
      if (auto s = store(key, std::move(*r), key, key); !s)
        return std::unexpected(std::move(s.error()));
    }
  }
  return n;
}

WalkResult<Owned> IntersectPlain(const Mask* p, const Mask* q, int depth) {
  if (!p || !q) return Owned();
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  auto n = std::make_unique<Mask>();
  auto any = IntersectPlain(p->any(), q->any(), depth + 1);
  if (!any) return std::unexpected(std::move(any.error()).Within("*: "));
  n->SetAny(std::move(*any));
  for (const auto& [key, sub] : p->field_parts()) {
    auto r = IntersectPlain(sub.get(), q->Find(key), depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within(key, ": "));
    if (*r) n->mutable_field_parts().insert_or_assign(key, std::move(*r));
  }
  return n;
}

// Removes the entries whose sub-mask is null; the subtractions do so as they go.
void DropAbsent(Mask::FieldParts& parts) {
  std::erase_if(parts, [](const auto& entry) { return entry.second == nullptr; });
}

// How a subtraction treats the wildcard of the mask it takes away.
enum class Subtraction {
  // Only from the wildcard of `p`: "*" and "a" are apart.
  kPlain,
  // From every field of `p` too, since a reset mask's wildcard resets them all; an error
  // names the step as "<ours>\\<theirs>".
  kReset,
};

WalkResult<void> Subtract(Mask* p, const Mask* q, Subtraction kind, int depth) {
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  if (!p || !q) return {};
  const bool reset = kind == Subtraction::kReset;
  if (p->any() && q->any()) {
    auto r = Subtract(&p->MutableAny(), q->any(), kind, depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within(reset ? "*\\*: " : "*: "));
    if (p->any()->IsEmpty()) p->SetAny(nullptr);
  }
  auto& parts = p->mutable_field_parts();
  DropAbsent(parts);
  for (auto it = parts.begin(); it != parts.end();) {
    const Mask* theirs = q->Find(it->first);
    const Mask* wildcard = reset ? q->any() : nullptr;
    if (!wildcard && !theirs) {
      ++it;
      continue;
    }
    if (wildcard) {
      auto r = Subtract(it->second.get(), wildcard, kind, depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within(it->first, "\\*: "));
    }
    if (theirs) {
      auto r = Subtract(it->second.get(), theirs, kind, depth + 1);
      if (!r) {
        if (reset)
          return std::unexpected(std::move(r.error()).Within(it->first, "\\", it->first, ": "));
        return std::unexpected(std::move(r.error()).Within(it->first, ": "));
      }
    }
    if (it->second->IsEmpty()) {
      it = parts.erase(it);
    } else {
      ++it;
    }
  }
  return {};
}

// Reports whether `p` is to be removed by its parent.
WalkResult<bool> SubtractKeepingAncestors(Mask* p, const Mask* q, int depth) {
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  if (!p || !q) return false;
  if (q->IsEmpty()) {
    // q covers the whole field.
    p->SetAny(nullptr);
    p->mutable_field_parts().clear();
    return true;
  }
  if (p->IsEmpty()) return false;  // a whole-field reset that q only cuts into
  if (p->any() && q->any()) {
    auto r = SubtractKeepingAncestors(&p->MutableAny(), q->any(), depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within("*\\*: "));
    if (*r) p->SetAny(nullptr);
  }
  auto& parts = p->mutable_field_parts();
  DropAbsent(parts);
  for (auto it = parts.begin(); it != parts.end();) {
    const Mask* theirs = q->Find(it->first);
    if (!q->any() && !theirs) {
      ++it;
      continue;
    }
    bool removed = false;
    if (q->any()) {
      auto r = SubtractKeepingAncestors(it->second.get(), q->any(), depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within(it->first, "\\*: "));
      removed = *r;
    }
    if (!removed && theirs) {
      auto r = SubtractKeepingAncestors(it->second.get(), theirs, depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within(it->first, "\\", it->first, ": "));
      removed = *r;
    }
    if (removed) {
      it = parts.erase(it);
    } else {
      ++it;
    }
  }
  return p->IsEmpty();
}

}  // namespace

quorix::Result<Mask> Mask::IntersectResetMask(const Mask& other) const {
  auto r = IntersectReset(this, &other, 0);
  if (!r) return std::unexpected(std::move(r.error()).ToError());
  return std::move(**r);
}

quorix::Result<Mask> Mask::IntersectDumb(const Mask& other) const {
  auto r = IntersectPlain(this, &other, 0);
  if (!r) return std::unexpected(std::move(r.error()).ToError());
  return std::move(**r);
}

quorix::Status Mask::SubtractDumb(const Mask& other) {
  return ToResult(Subtract(this, &other, Subtraction::kPlain, 0));
}

quorix::Status Mask::SubtractResetMask(const Mask& other) {
  return ToResult(Subtract(this, &other, Subtraction::kReset, 0));
}

quorix::Status Mask::SubtractResetMaskPreservingAncestors(const Mask& other) {
  auto r = SubtractKeepingAncestors(this, &other, 0);
  if (!r) return std::unexpected(std::move(r.error()).ToError());
  return quorix::Ok();
}

std::pair<bool, bool> Mask::PathUnknownStatus(const FieldPath& path) const {
  if (path.size() >= static_cast<size_t>(kMaxDepth)) return {false, false};
  const auto [selected, inner] = path.MatchesSelectMaskInner(this);
  const auto [reset, final] = path.MatchesResetMaskFinal(this);
  if (selected && (inner || final)) return {true, false};
  return {false, reset};
}

}  // namespace vosdk::fieldmask::mask
