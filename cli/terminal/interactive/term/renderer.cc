#include "cli/terminal/interactive/term/renderer.h"

#include <ostream>

#include "base/lines.h"
#include "cli/terminal/interactive/term/escapes.h"
#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::term {
namespace {

std::string CursorDown(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "B" : ""; }

std::string Cut(std::string_view line, int width) {
  if (width <= 0) return std::string(line);
  return TruncateVisible(line, static_cast<size_t>(width));
}

}  // namespace

std::vector<std::string_view> FrameLines(std::string_view text) {
  return SplitLines(text).ToVector();
}

// Each line is erased whole before it is written ("\x1b[2K"): erasing after the text would
// also erase the last column of a line that fills the width, where the cursor waits to wrap.
void InlineRenderer::Draw(const Frame& frame) {
  if (last_ && *last_ == frame) return;
  const std::vector<std::string_view> lines = FrameLines(frame.text);
  std::string buf = CursorUp(cursor_line_);
  buf.push_back('\r');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) buf.append("\r\n");
    buf.append(kEraseLine);
    buf.append(Cut(lines[i], width_));
  }
  const int count = static_cast<int>(lines.size());
  // Lines of a longer earlier frame are erased, and the cursor comes back.
  for (int i = count; i < lines_; ++i) {
    buf.append("\r\n");
    buf.append(kEraseLine);
  }
  if (lines_ > count) {
    buf.append(CursorUp(lines_ - count));
    buf.append(CursorColumn(static_cast<int>(VisibleLength(Cut(lines.back(), width_)))));
  }
  lines_ = count;
  cursor_line_ = count - 1;
  last_line_empty_ = lines.back().empty();
  if (frame.cursor_line && *frame.cursor_line >= 0 && *frame.cursor_line < count) {
    buf.append(CursorUp(cursor_line_ - *frame.cursor_line));
    buf.append(CursorColumn(frame.cursor_column));
    cursor_line_ = *frame.cursor_line;
  }
  out_ << buf;
  out_.flush();
  last_ = frame;
}

void InlineRenderer::Keep() {
  if (!last_) return;
  std::string buf = CursorDown(lines_ - 1 - cursor_line_);
  if (!last_line_empty_) {
    buf.append("\r\n");
  } else {
    buf.push_back('\r');
  }
  out_ << buf;
  out_.flush();
  last_.reset();
  lines_ = 0;
  cursor_line_ = 0;
}

void InlineRenderer::Erase() {
  if (!last_) return;
  std::string buf = CursorUp(cursor_line_);
  buf.push_back('\r');
  buf.append(kEraseBelow);
  out_ << buf;
  out_.flush();
  last_.reset();
  lines_ = 0;
  cursor_line_ = 0;
}

void ScreenRenderer::Draw(const Frame& frame) {
  if (last_ && *last_ == frame) return;
  std::vector<std::string_view> lines = FrameLines(frame.text);
  if (height_ > 0 && static_cast<int>(lines.size()) > height_) lines.resize(height_);
  std::string buf(kCursorHome);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) buf.append("\r\n");
    buf.append(kEraseLine);
    buf.append(Cut(lines[i], width_));
  }
  // Below the frame the screen is cleared; a frame that fills the screen leaves nothing.
  if (height_ <= 0 || static_cast<int>(lines.size()) < height_) {
    buf.append("\r\n");
    buf.append(kEraseBelow);
  }
  if (frame.cursor_line) {
    buf.append("\x1b[" + std::to_string(*frame.cursor_line + 1) + ";" +
               std::to_string(frame.cursor_column + 1) + "H");
  }
  out_ << buf;
  out_.flush();
  last_ = frame;
}

}  // namespace quorix::cli::term
