// The control sequences the views write (VT100 and xterm private modes).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_ESCAPES_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_ESCAPES_H_

#include <string>
#include <string_view>

#include "base/environment.h"

namespace quorix::cli::term {

inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kEnterAltScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAltScreen = "\x1b[?1049l";
/// Mouse reports of presses, releases, the wheel and motion while a button is held, in
/// the SGR encoding.
inline constexpr std::string_view kMouseCellMotionOn = "\x1b[?1002h\x1b[?1006h";
inline constexpr std::string_view kMouseCellMotionOff = "\x1b[?1002l\x1b[?1006l";
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kEraseScreen = "\x1b[2J";
/// Erase from the cursor to the end of the line, and to the end of the screen.
inline constexpr std::string_view kEraseLineRight = "\x1b[K";
/// Erases the whole line the cursor is on.
inline constexpr std::string_view kEraseLine = "\x1b[2K";
inline constexpr std::string_view kEraseBelow = "\x1b[J";

/// Moves the cursor `n` lines up (nothing for n ≤ 0).
std::string CursorUp(int n);
/// Moves the cursor to column `col` (from 0) of its line.
std::string CursorColumn(int col);

/// Whether a run in `env` may show its full-screen views and its help on a screen of their
/// own (the alternate screen, the pager): QUORIX_NO_ALTERNATE_SCREEN, in lower case, is
/// neither "1" nor "true" ("0", "false" and "" allow it).
bool AlternateScreenAllowed(const Environment& env);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_ESCAPES_H_
