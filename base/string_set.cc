#include "base/string_set.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "base/varint.h"

namespace quorix {
namespace {

// A block's size; a longer string has a block of its own. A little under 64 KiB, so that
// with the allocator's header a block takes whole pages.
constexpr size_t kBlock = (64 << 10) - 64;
constexpr size_t kMaxBlocks = 1 << 16;

size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

bool StringSet::Insert(std::string_view s) {
  // At most three slots in four in use keeps the probes short.
  if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
  const size_t slot = Find(s, Hash(s));
  if (slots_[slot] != 0) return false;
  slots_[slot] = Store(s) + 1;
  ++size_;
  return true;
}

bool StringSet::Contains(std::string_view s) const {
  if (slots_.empty()) return false;
  return slots_[Find(s, Hash(s))] != 0;
}

size_t StringSet::Find(std::string_view s, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || At(slots_[slot] - 1) == s) return slot;
  }
}

std::string_view StringSet::At(uint32_t ref) const {
  const Block& block = blocks_[ref >> 16];
  size_t at = ref & 0xffff;
  const size_t n = TakeVarint(block.data.get(), at);
  return std::string_view(block.data.get() + at, n);
}

uint32_t StringSet::Store(std::string_view s) {
  const size_t need = VarintSize(s.size()) + s.size();
  // A string starts within the first 64 KiB of its block, where its reference can point.
  if (blocks_.empty() || blocks_.back().size > 0xffff ||
      blocks_.back().capacity - blocks_.back().size < need) {
    if (blocks_.size() == kMaxBlocks) throw std::length_error("StringSet holds 4 GiB at most");
    const size_t capacity = std::max(need, kBlock);
    blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
  }
  Block& block = blocks_.back();
  const auto ref = static_cast<uint32_t>(((blocks_.size() - 1) << 16) | block.size);
  char* at = block.data.get() + block.size;
  std::memcpy(at + PutVarint(s.size(), at), s.data(), s.size());
  block.size += need;
  return ref;
}

void StringSet::Grow() {
  std::vector<uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  for (uint32_t entry : old) {
    if (entry == 0) continue;
    const std::string_view s = At(entry - 1);
    slots_[Find(s, Hash(s))] = entry;
  }
}

}  // namespace quorix
