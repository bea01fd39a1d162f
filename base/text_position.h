// Where a byte of a text stands as an editor shows it: the line and the column, each
// counted from 1, for the messages that point into a file (`line 2, column 9: ...`).
//
// Lines end at "\n", "\r\n" or a lone "\r"; columns count characters, a byte that is not
// UTF-8 counting as one, as the YAML reader counts its own positions.
//
//   TextPositionAt("a: 1\nb: \xff", 8)   // {.line = 2, .column = 4}
#ifndef QUORIX_BASE_TEXT_POSITION_H_
#define QUORIX_BASE_TEXT_POSITION_H_

#include <cstddef>
#include <string_view>

namespace quorix {

/// A line and a column, each counted from 1.
struct TextPosition {
  int line = 1;
  int column = 1;
  bool operator==(const TextPosition&) const = default;
};

/// The position of the byte at `offset` of `text` (the end of the text when `offset` is
/// past it).
TextPosition TextPositionAt(std::string_view text, size_t offset);

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_POSITION_H_
