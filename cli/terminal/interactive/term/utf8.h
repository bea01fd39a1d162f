// What a terminal shows of a line: its columns (base/display_width.h: a wide character
// takes two, a combining mark none), never bytes, and no room for the escape sequences
// that style them.
//
//   VisibleLength("\x1b[33m⢎⡱\x1b[0m") // 2
//   VisibleLength("\x1b[1m数据\x1b[0m")  // 4
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_UTF8_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::cli::term {

/// The columns of `line` that a terminal shows, base's VisibleWidth: every sequence that
/// starts with ESC "[" and ends with the first byte from 0x40 to 0x7E is skipped (an
/// unterminated one runs to the end of the line).
size_t VisibleLength(std::string_view line);

/// `line` cut to `width` shown columns, never inside a wide character or before the marks
/// on one; escape sequences are kept, so styles that begin before the cut still end (a
/// reset is appended when anything was cut).
std::string TruncateVisible(std::string_view line, size_t width);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_UTF8_H_
