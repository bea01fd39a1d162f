#include "cli/terminal/interactive/term/utf8.h"

#include "base/display_width.h"

namespace quorix::cli::term {

size_t VisibleLength(std::string_view line) { return VisibleWidth(line); }

std::string TruncateVisible(std::string_view line, size_t width) {
  std::string out;
  size_t shown = 0;
  size_t i = 0;
  bool cut = false;
  while (i < line.size()) {
    if (const size_t esc = EscapeSequenceSize(line, i); esc > 0) {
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
