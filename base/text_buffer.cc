#include "base/text_buffer.h"

#include <algorithm>

namespace quorix {
namespace {

constexpr size_t kFirstBlock = 4 << 10;
constexpr size_t kLargestBlock = 1 << 20;

}  // namespace

void TextBuffer::Append(std::string_view text) {
  size_ += text.size();
  while (!text.empty()) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const size_t next =
          blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity() * 2, kLargestBlock);
      blocks_.emplace_back().reserve(std::max(next, kFirstBlock));
    }
    std::string& block = blocks_.back();
    const size_t n = std::min(text.size(), block.capacity() - block.size());
    block.append(text.substr(0, n));
    text.remove_prefix(n);
  }
}

bool TextBuffer::WriteTo(std::ostream& out) const {
  for (const std::string& block : blocks_)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out);
}

std::string TextBuffer::String() const {
  std::string out;
  out.reserve(size_);
  for (const std::string& block : blocks_) out += block;
  return out;
}

}  // namespace quorix
