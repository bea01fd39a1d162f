#include "vosdk/proto/fieldmask/mask/field_path.h"

#include <algorithm>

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

bool FieldPath::IsPrefixOf(const FieldPath& other) const {
  if (keys_.size() >= other.keys_.size()) return false;
  return std::equal(keys_.begin(), keys_.end(), other.keys_.begin());
}

}  // namespace vosdk::fieldmask::mask
