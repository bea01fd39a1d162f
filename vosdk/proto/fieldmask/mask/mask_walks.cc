#include "vosdk/proto/fieldmask/mask/mask_walks.h"

namespace vosdk::fieldmask::mask {

using quorix::Result;
using quorix::Status;

namespace internal {

WalkResult<Mask> CopyAt(const Mask& m, int depth) {
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  Mask out;
  if (m.any()) {
    auto any = CopyAt(*m.any(), depth + 1);
    if (!any) return std::unexpected(std::move(any.error()).Within("*: "));
    out.SetAny(std::make_unique<Mask>(std::move(*any)));
  }
  auto& parts = out.mutable_field_parts();
  parts.reserve(m.field_parts().size());
  for (const auto& [key, sub] : m.field_parts()) {
    if (!sub) continue;
    auto copy = CopyAt(*sub, depth + 1);
    if (!copy) return std::unexpected(std::move(copy.error()).Within(key, ": "));
    parts.emplace(key, std::make_unique<Mask>(std::move(*copy)));
  }
  return out;
}

WalkResult<void> MergeAt(Mask& p, const Mask* q, int depth) {
  if (depth >= kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  if (!q || q->IsEmpty()) return {};
  if (p.any()) {
    auto merged = MergeAt(p.MutableAny(), q->any(), depth + 1);
    if (!merged) return std::unexpected(std::move(merged.error()).Within("*:M "));
  } else if (q->any()) {
    // The copy continues at this depth, so no merge makes a path longer than the limit.
    auto copy = CopyAt(*q->any(), depth + 1);
    if (!copy) return std::unexpected(std::move(copy.error()).Within("*:C "));
    p.SetAny(std::make_unique<Mask>(std::move(*copy)));
  }
  if (q->field_parts().empty()) return {};
  auto& parts = p.mutable_field_parts();
  for (auto& [key, sub] : parts) {
    if (!sub) continue;
    auto it = q->field_parts().find(key);
    if (it == q->field_parts().end()) continue;
    auto merged = MergeAt(*sub, it->second.get(), depth + 1);
    if (!merged) return std::unexpected(std::move(merged.error()).Within(key, ":M "));
  }
  for (const auto& [key, sub] : q->field_parts()) {
    auto it = parts.find(key);
    if (it != parts.end() && it->second) continue;
    if (!sub) {
      if (it != parts.end()) parts.erase(it);
      continue;
    }
    auto copy = CopyAt(*sub, depth + 1);
    if (!copy) return std::unexpected(std::move(copy.error()).Within(key, ":C "));
    if (it != parts.end()) {
      it->second = std::make_unique<Mask>(std::move(*copy));
    } else {
      parts.emplace(key, std::make_unique<Mask>(std::move(*copy)));
    }
  }
  return {};
}

}  // namespace internal

Result<Mask> Mask::Copy() const { return ToResult(internal::CopyAt(*this, 0)); }

Status Mask::Merge(const Mask* other) { return ToResult(internal::MergeAt(*this, other, 0)); }

}  // namespace vosdk::fieldmask::mask
