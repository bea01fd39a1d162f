#include "base/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace quorix {
namespace {

constexpr size_t kFirstBlock = 4 << 10;
constexpr size_t kLargestBlock = 1 << 20;

}  // namespace

void TextBuffer::Append(std::string_view text) {
  size_ += text.size();
  while (!text.empty()) {
    if (blocks_.empty() || blocks_.back().size == blocks_.back().memory.size()) {
      const size_t next =
          blocks_.empty() ? kFirstBlock : std::min(blocks_.back().memory.size() * 2, kLargestBlock);
      blocks_.push_back(Block{MappedBlock(next), 0});
    }
    Block& block = blocks_.back();
    const size_t n = std::min(text.size(), block.memory.size() - block.size);
    std::memcpy(block.memory.data() + block.size, text.data(), n);
    block.size += n;
    text.remove_prefix(n);
  }
}

bool TextBuffer::WriteTo(std::ostream& out) const {
  for (const Block& block : blocks_)
    out.write(block.memory.data(), static_cast<std::streamsize>(block.size));
  return static_cast<bool>(out);
}

std::string TextBuffer::String() const {
  std::string out;
  out.reserve(size_);
  for (const Block& block : blocks_) out.append(block.memory.data(), block.size);
  return out;
}

}  // namespace quorix
