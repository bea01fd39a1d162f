// The status line: the one line a spinner redraws in place, without a line break, and
// whatever else the program prints while it is up.
//
// A line break never ends a status line, so text written to the same terminal after it
// would run on from its last frame (".   discovering available tenantsWarning: …"). Every
// frame is drawn here, and every other writer that may print while a status line is up (a
// warning, an error line) writes through WriteOnCleanLine, which erases the frame first;
// the next frame is drawn below that text.
//
//   DrawStatusLine(out, ".   discovering available tenants");
//   WriteOnCleanLine([&] { std::cerr << "Warning: …\n"; });
//   EraseStatusLine();   // the work is done: nothing of the line is left
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_STATUS_LINE_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_STATUS_LINE_H_

#include <functional>
#include <iosfwd>
#include <string_view>

#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

/// Draws `text` as the status line on `out` ("\r" and the text, flushed), in place of the
/// frame drawn before.
void DrawStatusLine(std::ostream& out, const term::DisplayText& text);

/// Erases the status line drawn last, if it is still up: "\r", blanks as wide as its widest
/// frame, "\r".
void EraseStatusLine();

/// Runs `write` with the status line erased, and draws no frame until it returns.
void WriteOnCleanLine(const std::function<void()>& write);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_STATUS_LINE_H_
