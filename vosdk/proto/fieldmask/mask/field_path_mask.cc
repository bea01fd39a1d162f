// The methods of FieldPath that need a Mask (field_path.h declares them): reading a path
// from mask text, making its mask and matching it against one. Apart from field_path.cc so
// that a path stands on its keys alone and a mask on paths.
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace vosdk::fieldmask::mask {

quorix::Status FieldPath::UnmarshalText(std::string_view text) {
  auto parsed = Parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  auto path = parsed->ToFieldPath();
  if (!path) {
    keys_.clear();
    return std::unexpected(std::move(path.error()));
  }
  *this = std::move(*path);
  return quorix::Ok();
}

Mask FieldPath::ToMask() const {
  Mask root;
  Mask* node = &root;
  for (const FieldKey& k : keys_) node = &node->MutablePart(k);
  return root;
}

namespace {

using Keys = std::span<const FieldKey>;

// (matches, final) of the rest of a path against a reset-mask node.
std::pair<bool, bool> MatchReset(Keys path, const Mask* m) {
  if (!m) return {false, false};
  if (path.empty()) {
    if (m->IsEmpty()) return {true, true};
    return {true, false};
  }
  bool matches = false;
  bool final = false;
  const auto follow = [&](const Mask* next) {
    auto [mt, fi] = MatchReset(path.subspan(1), next);
    if (mt) {
      matches = true;
      final = final || fi;
    }
  };
  if (m->any()) follow(m->any());
  if (const Mask* sub = m->Find(path.front())) follow(sub);
  return {matches, final};
}

// (matches, inner) of the rest of a path against a select-mask node.
std::pair<bool, bool> MatchSelect(Keys path, const Mask* m) {
  if (!m || m->IsEmpty()) return {true, !path.empty()};
  if (path.empty()) return {true, false};
  bool matches = false;
  bool inner = false;
  const auto follow = [&](const Mask* next) {
    auto [mt, in] = MatchSelect(path.subspan(1), next);
    if (mt) {
      matches = true;
      inner = inner || in;
    }
  };
  if (m->any()) follow(m->any());
  if (const Mask* sub = m->Find(path.front())) follow(sub);
  return {matches, inner};
}

}  // namespace

std::pair<bool, bool> FieldPath::MatchesResetMaskFinal(const Mask* mask) const {
  if (keys_.size() >= static_cast<size_t>(kMaxDepth)) return {false, false};
  return MatchReset(keys_, mask);
}

std::pair<bool, bool> FieldPath::MatchesSelectMaskInner(const Mask* mask) const {
  if (keys_.size() >= static_cast<size_t>(kMaxDepth)) return {false, false};
  return MatchSelect(keys_, mask);
}

}  // namespace vosdk::fieldmask::mask
