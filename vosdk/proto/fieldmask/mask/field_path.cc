#include "vosdk/proto/fieldmask/mask/field_path.h"

#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace vosdk::fieldmask::mask {

FieldPath::FieldPath(std::initializer_list<std::string_view> keys) {
  keys_.reserve(keys.size());
  for (std::string_view k : keys) keys_.emplace_back(k);
}

quorix::Result<std::string> FieldPath::Marshal() const {
  // The text of the chain mask, whose leaf sits at the depth of the path's length.
  std::string out;
  if (keys_.size() >= static_cast<size_t>(kMaxDepth)) {
    WalkError e = WalkError::RecursionTooDeep();
    for (size_t i = kMaxDepth; i-- > 0;) std::move(e).Within(MarshalFieldKey(keys_[i]), ": ");
    return std::unexpected(std::move(e).ToError());
  }
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (i > 0) out += '.';
    AppendFieldKey(out, keys_[i]);
  }
  return out;
}

std::string FieldPath::String() const {
  auto text = Marshal();
  if (!text) return "FieldPath<not-marshalable " + text.error().Message() + ">";
  return *text;
}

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

FieldPath FieldPath::Join(std::span<const FieldKey> more) const {
  std::vector<FieldKey> keys;
  keys.reserve(keys_.size() + more.size());
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys.insert(keys.end(), more.begin(), more.end());
  return FieldPath(std::move(keys));
}

FieldPath FieldPath::Join(std::initializer_list<std::string_view> more) const {
  std::vector<FieldKey> keys;
  keys.reserve(keys_.size() + more.size());
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  for (std::string_view k : more) keys.emplace_back(k);
  return FieldPath(std::move(keys));
}

FieldPath FieldPath::Parent() const {
  if (keys_.empty()) return {};
  return FieldPath(std::vector<FieldKey>(keys_.begin(), keys_.end() - 1));
}

Mask FieldPath::ToMask() const {
  Mask root;
  Mask* node = &root;
  for (const FieldKey& k : keys_) node = &node->MutablePart(k);
  return root;
}

bool FieldPath::IsPrefixOf(const FieldPath& other) const {
  if (keys_.size() >= other.keys_.size()) return false;
  return std::equal(keys_.begin(), keys_.end(), other.keys_.begin());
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
