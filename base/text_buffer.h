// TextBuffer: a long text held in blocks until it is written out whole.
//
//   TextBuffer text;
//   text.Append(page_text);   // as each piece is made
//   text.WriteTo(std::cout);
//
// Text goes into blocks that start at 4 KiB and double up to 1 MiB, each filled before the
// next is made. A text of any length so holds at most one block partly unused and is never
// copied to grow, where a std::string that doubles its buffer holds the old buffer and the
// new one at once and up to half of the new one unused. The blocks are mapped pages of
// their own (base/mapped_block.h): a text of a gigabyte costs its pages and no more.
#ifndef QUORIX_BASE_TEXT_BUFFER_H_
#define QUORIX_BASE_TEXT_BUFFER_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/mapped_block.h"

namespace quorix {

/// See the file comment.
class TextBuffer {
 public:
  void Append(std::string_view text);
  void Append(char c) { Append(std::string_view(&c, 1)); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  /// Writes the text to `out`, block by block; whether the stream stayed good.
  bool WriteTo(std::ostream& out) const;
  /// The text as one string (for tests and short texts).
  std::string String() const;

 private:
  struct Block {
    MappedBlock memory;
    size_t size;
  };
  std::vector<Block> blocks_;
  size_t size_ = 0;
};

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_BUFFER_H_
