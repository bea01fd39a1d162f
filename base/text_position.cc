#include "base/text_position.h"

#include <algorithm>

#include "base/utf8.h"

namespace quorix {

TextPosition TextPositionAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  TextPosition at;
  for (size_t i = 0; i < offset;) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      // "\r\n" is one break: the "\n" ends the line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        continue;
      }
      ++at.line;
      at.column = 1;
      ++i;
      continue;
    }
    ++at.column;
    i += DecodeUtf8(text, i).size;
  }
  return at;
}

}  // namespace quorix
