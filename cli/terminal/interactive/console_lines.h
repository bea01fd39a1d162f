// Coloured lines of the interactive layer: warnings in yellow and errors in red, on a
// command's error stream, coloured when the global colour switch is on and NO_COLOR is
// empty; bold and green text on the same condition.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quorix::cli::interactive {

/// Whether coloured lines are coloured: the global colour switch is on and NO_COLOR is
/// unset or empty.
bool LinesColored();

/// `text` with `style` when LinesColored(), else as it is.
std::string Colored(std::string_view text, std::initializer_list<int> style);

/// One yellow line: the text and a line break.
void WarnLine(std::ostream& out, std::string_view text);

/// One red line: the text and a line break.
void ErrorLine(std::ostream& out, std::string_view text);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_CONSOLE_LINES_H_
