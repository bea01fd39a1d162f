#include "base/string_set.h"

#include <functional>

namespace quorix {

bool StringSet::Insert(std::string_view s) {
  // At most three slots in four in use keeps the probes short.
  if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
  const size_t slot = Find(s, std::hash<std::string_view>{}(s));
  if (slots_[slot] != 0) return false;
  slots_[slot] = bytes_.size() + 1;
  for (size_t n = s.size(); ; n >>= 7) {
    if (n < 0x80) {
      bytes_.push_back(static_cast<char>(n));
      break;
    }
    bytes_.push_back(static_cast<char>(0x80 | (n & 0x7f)));
  }
  bytes_.append(s);
  ++size_;
  return true;
}

bool StringSet::Contains(std::string_view s) const {
  if (slots_.empty()) return false;
  return slots_[Find(s, std::hash<std::string_view>{}(s))] != 0;
}

size_t StringSet::Find(std::string_view s, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || At(slots_[slot] - 1) == s) return slot;
  }
}

std::string_view StringSet::At(uint64_t offset) const {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes_[offset++]);
    n |= static_cast<size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(bytes_).substr(offset, n);
}

void StringSet::Grow() {
  std::vector<uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  for (uint64_t entry : old) {
    if (entry == 0) continue;
    slots_[Find(At(entry - 1), std::hash<std::string_view>{}(At(entry - 1)))] = entry;
  }
}

}  // namespace quorix
