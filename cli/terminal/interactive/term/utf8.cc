#include "cli/terminal/interactive/term/utf8.h"

#include "base/display_width.h"

namespace quorix::cli::term {
namespace {

// The byte length of the escape sequence at `pos` (ESC "[" ... final byte), or 0 when
// none starts there.
size_t EscapeLength(std::string_view line, size_t pos) {
  if (line[pos] != '\x1b' || pos + 1 >= line.size() || line[pos + 1] != '[') return 0;
  size_t i = pos + 2;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    ++i;
    if (c >= 0x40 && c <= 0x7E) return i - pos;
  }
  return line.size() - pos;
}

}  // namespace

size_t VisibleLength(std::string_view line) {
  size_t n = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (const size_t esc = EscapeLength(line, i); esc > 0) {
      i += esc;
      continue;
    }
    const DisplayCell cell = NextDisplayCell(line, i);
    i += cell.size;
    n += cell.width;
  }
  return n;
}

std::string TruncateVisible(std::string_view line, size_t width) {
  std::string out;
  size_t shown = 0;
  size_t i = 0;
  bool cut = false;
  while (i < line.size()) {
    if (const size_t esc = EscapeLength(line, i); esc > 0) {
      out.append(line.substr(i, esc));
      i += esc;
      continue;
    }
    const DisplayCell cell = NextDisplayCell(line, i);
    if (shown + cell.width > width) {
      cut = true;
      break;
    }
    out.append(line.substr(i, cell.size));
    shown += cell.width;
    i += cell.size;
  }
  if (cut && out.find('\x1b') != std::string::npos) out.append("\x1b[0m");
  return out;
}

}  // namespace quorix::cli::term
