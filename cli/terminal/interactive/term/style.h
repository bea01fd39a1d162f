// Colours and text attributes (SGR escape sequences), and when a terminal gets them.
//
// A styled range is ESC "[" + the attribute numbers joined by ";" + "m", the text, and the
// reset ESC "[0m". Whether to style at all is the caller's decision: the run's styling
// (styling.h), handed to it.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::term {

/// SGR attribute numbers.
inline constexpr int kBold = 1;
inline constexpr int kFaint = 2;
inline constexpr int kUnderline = 4;
inline constexpr int kRed = 31;
inline constexpr int kGreen = 32;
inline constexpr int kYellow = 33;
inline constexpr int kBlue = 34;
inline constexpr int kCyan = 36;
inline constexpr int kBrightBlack = 90;
inline constexpr int kBrightYellow = 93;
inline constexpr int kBrightCyan = 96;

/// A list of SGR attributes; empty means unstyled.
using Style = std::vector<int>;

/// `text` inside the style's sequence and the reset; `text` itself for an empty style.
std::string Styled(std::string_view text, std::span<const int> style);
std::string Styled(std::string_view text, std::initializer_list<int> style);

/// `text` styled when `on`, else as it is.
std::string StyledIf(bool on, std::string_view text, std::initializer_list<int> style);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_
