// Characters of UTF-8 text: terminal views measure and cut text in characters (code
// points), never in bytes. A byte that starts no valid sequence counts as one character.
//
//   RuneCount("Creating disk…")        // 14
//   RunePrefix("⢎⡱ done", 2)           // "⢎⡱"
//   VisibleLength("\x1b[33m⢎⡱\x1b[0m") // 2: escape sequences take no room
#ifndef QUORIX_CLI_INTERNAL_IO_INTERACTIVE_TERM_UTF8_H_
#define QUORIX_CLI_INTERNAL_IO_INTERACTIVE_TERM_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::cli::term {

/// One decoded character: its code point (U+FFFD for an invalid byte) and its byte length.
struct Rune {
  char32_t code = 0;
  size_t size = 0;
};

/// The character that starts at byte `pos` of `text` (pos < text.size()).
Rune DecodeRune(std::string_view text, size_t pos);

/// Appends the UTF-8 form of `code` (U+FFFD for a value that is no code point).
void AppendRune(std::string& out, char32_t code);

/// The number of characters of `text`.
size_t RuneCount(std::string_view text);

/// The first `n` characters of `text` (all of it when it is shorter).
std::string_view RunePrefix(std::string_view text, size_t n);

/// `text` without its first `n` characters (empty when it is not longer).
std::string_view RuneSuffix(std::string_view text, size_t n);

/// The characters of `line` that a terminal shows: every sequence that starts with ESC "["
/// and ends with the first byte from 0x40 to 0x7E is skipped (an unterminated one runs to
/// the end of the line).
size_t VisibleLength(std::string_view line);

/// `line` cut to `width` shown characters; escape sequences are kept, so styles that
/// begin before the cut still end (a reset is appended when anything was cut).
std::string TruncateVisible(std::string_view line, size_t width);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_INTERNAL_IO_INTERACTIVE_TERM_UTF8_H_
