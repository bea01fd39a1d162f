// VtScreen: a small model of a VT100/xterm screen, for reading back what a program drew.
//
// Tests feed it the bytes a program wrote to a pseudo-terminal (as read from the master
// side, after the terminal's output processing) and then read the screen: each line's
// text, the cursor, the private modes (cursor visible, alternate screen, mouse reporting)
// and the colour of a cell. It knows what the views of this program write: printable
// UTF-8 with automatic wrap at the right margin (the wrap waits until the next character),
// CR, LF, BS, TAB; the cursor movements CUU, CUD, CUF, CUB, CHA, CUP; the erasures ED and
// EL; SGR; DECSET/DECRST 25, 1049 (a separate alternate screen), 1000–1006; save and restore
// of the cursor. Other sequences are consumed and ignored; OSC strings are skipped.
// Lines that scroll off the top of the main screen go to the scrollback.
#ifndef QUORIX_TESTS_PTY_VT_SCREEN_H_
#define QUORIX_TESTS_PTY_VT_SCREEN_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorix::testing {

/// See the file comment.
class VtScreen {
 public:
  VtScreen(int cols, int rows);

  /// Interprets the bytes (sequences may be split across calls); a screen of no cells
  /// (0 columns or rows) shows nothing.
  void Feed(std::string_view bytes);
  /// Changes the size: lines are cut or padded, the cursor kept inside.
  void Resize(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  /// The text of line `row` (from 0), trailing blanks removed.
  std::string Line(int row) const;
  /// All lines joined by "\n", trailing blank lines removed.
  std::string Text() const;
  /// Whether some line of the screen contains `text`.
  bool Contains(std::string_view text) const;
  /// The lines that scrolled off the top of the main screen, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_active_; }
  bool MouseReporting() const { return mouse_; }
  /// The SGR parameters in force when the cell was written ("" for none, "33", "1;32").
  std::string StyleAt(int row, int col) const;

 private:
  struct Cell {
    std::string ch = " ";
    std::string sgr;
  };
  using Grid = std::vector<std::vector<Cell>>;

  Grid& grid() { return alt_active_ ? alt_ : main_; }
  const Grid& grid() const { return alt_active_ ? alt_ : main_; }
  void Put(std::string ch);
  void LineFeed();
  void Csi(std::string_view params, char final);
  void ClearCells(int row, int from, int to);
  void Sgr(std::string_view params);

  int cols_;
  int rows_;
  Grid main_;
  Grid alt_;
  bool alt_active_ = false;
  int row_ = 0;
  int col_ = 0;
  bool pending_wrap_ = false;
  int saved_row_ = 0;
  int saved_col_ = 0;
  int alt_saved_row_ = 0;
  int alt_saved_col_ = 0;
  bool cursor_visible_ = true;
  bool mouse_ = false;
  std::string sgr_;
  std::vector<std::string> scrollback_;

  // Parser state.
  enum class State { kGround, kEscape, kCsi, kOsc, kOscEscape, kCharset };
  State state_ = State::kGround;
  std::string seq_;
  std::string utf8_;
  size_t utf8_need_ = 0;
};

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_PTY_VT_SCREEN_H_
