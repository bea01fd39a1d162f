// Renderers: put a view's text on the terminal, redrawing it in place.
//
// InlineRenderer draws below the current line and moves back up before each redraw, so a
// prompt or a progress display changes in place and stays in the scrollback when done.
// ScreenRenderer draws from the top-left corner of the screen (the alternate screen of a
// full-screen view). Both cut every line to the terminal width (escape sequences take no
// room), write "\r\n" between lines so they work whatever the output modes, erase what is
// left of a longer earlier frame, and skip a frame that equals the last one.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RENDERER_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RENDERER_H_

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::term {

/// A frame: lines separated by "\n" (a final "\n" leaves the cursor on an empty last line),
/// and optionally where the cursor stands, as a line and a column from 0.
struct Frame {
  std::string text;
  std::optional<int> cursor_line = std::nullopt;
  int cursor_column = 0;
  bool operator==(const Frame&) const = default;
};

/// Splits a frame's text at "\n" ("a\n" gives "a" and "").
std::vector<std::string_view> FrameLines(std::string_view text);

/// See the file comment.
class InlineRenderer {
 public:
  explicit InlineRenderer(std::ostream& out) : out_(out) {}

  /// The terminal width used to cut lines; 0 or less: lines are not cut.
  void SetWidth(int width) { width_ = width; }
  /// Draws `frame` in place of the last one.
  void Draw(const Frame& frame);
  /// Leaves the last frame on the terminal with the cursor after it (on a new line unless
  /// the frame ended with "\n").
  void Keep();
  /// Erases the last frame; the cursor returns to where the first frame began.
  void Erase();

 private:
  std::ostream& out_;
  int width_ = 0;
  std::optional<Frame> last_;
  int lines_ = 0;        // lines of the last frame
  int cursor_line_ = 0;  // the line of the last frame the cursor was left on
  bool last_line_empty_ = true;
};

/// See the file comment.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(std::ostream& out) : out_(out) {}

  /// The screen size used to cut lines and drop lines below the screen; 0: no cutting.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    last_.reset();
  }
  /// Draws `frame` over the whole screen.
  void Draw(const Frame& frame);

 private:
  std::ostream& out_;
  int width_ = 0;
  int height_ = 0;
  std::optional<Frame> last_;
};

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RENDERER_H_
