#include "base/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace quorix {
namespace {

// Room for the header an allocator puts before a block (glibc's takes 16 bytes).
constexpr size_t kAllocatorHeader = 64;
constexpr size_t kFirstBlock = (4 << 10) - kAllocatorHeader;
constexpr size_t kLargestBlock = (1 << 20) - kAllocatorHeader;

}  // namespace

void TextBuffer::Append(std::string_view text) {
  size_ += text.size();
  while (!text.empty()) {
    if (blocks_.empty() || blocks_.back().size == blocks_.back().capacity) {
      const size_t next = blocks_.empty() ? kFirstBlock
                                          : std::min((blocks_.back().capacity + kAllocatorHeader) * 2 -
                                                         kAllocatorHeader,
                                                     kLargestBlock);
      blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(next), 0, next});
    }
    Block& block = blocks_.back();
    const size_t n = std::min(text.size(), block.capacity - block.size);
    std::memcpy(block.data.get() + block.size, text.data(), n);
    block.size += n;
    text.remove_prefix(n);
  }
}

bool TextBuffer::WriteTo(std::ostream& out) const {
  for (const Block& block : blocks_)
    out.write(block.data.get(), static_cast<std::streamsize>(block.size));
  return static_cast<bool>(out);
}

std::string TextBuffer::String() const {
  std::string out;
  out.reserve(size_);
  for (const Block& block : blocks_) out.append(block.data.get(), block.size);
  return out;
}

}  // namespace quorix
