// Viewport: a window of a fixed number of lines over a longer text, scrolled vertically.
//
// Keys: ↑/k and ↓/j scroll a line; page up, b and page down, f, space a page; Ctrl+U and
// Ctrl+D half a page; Home/g and End/G to the top or the bottom. The mouse wheel scrolls
// three lines. The view is always exactly `height` lines; lines are not cut (the caller
// gives text that fits).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_VIEWPORT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_VIEWPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal/interactive/term/program.h"

namespace quorix::cli::interactive {

/// See the file comment.
class Viewport {
 public:
  Viewport() = default;
  Viewport(int width, int height) : width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  void SetWidth(int width) { width_ = width; }
  void SetHeight(int height);

  /// Replaces the text (lines separated by "\n"; a final "\n" ends the last line).
  void SetContent(std::string_view text);
  /// The first line shown.
  int YOffset() const { return y_offset_; }
  void SetYOffset(int offset);
  void GotoTop() { SetYOffset(0); }
  void GotoBottom() { SetYOffset(MaxYOffset()); }
  /// The largest useful offset: the last line at the bottom.
  int MaxYOffset() const;

  /// Scrolls for a key or mouse message; other messages change nothing.
  void Update(const term::Msg& msg);
  /// The visible lines, exactly `height` of them, joined by "\n".
  std::string View() const;

 private:
  int width_ = 0;
  int height_ = 0;
  int y_offset_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_VIEWPORT_H_
