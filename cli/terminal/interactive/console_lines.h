// Coloured lines of the interactive layer: warnings in yellow and errors in red, on a
// command's error stream, coloured as the command's run answers for lines
// (term::Text::kLines: the colour switch on and NO_COLOR empty); the caller hands that
// styling (io::StylingOf, command_styling.h).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_

#include <iosfwd>
#include <string_view>

#include "cli/core/styling.h"

namespace quorix::cli::interactive {

/// One yellow line: the text and a line break.
void WarnLine(std::ostream& out, const term::Styling& styling, std::string_view text);

/// One red line: the text and a line break.
void ErrorLine(std::ostream& out, const term::Styling& styling, std::string_view text);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_
