// The double-quoted, escaped form in which messages show user input and other outside
// text (`unknown unit "x" in duration "1x"`), safe to print whatever the text holds.
#ifndef QUORIX_BASE_QUOTE_H_
#define QUORIX_BASE_QUOTE_H_

#include <string>
#include <string_view>

namespace quorix {

/// `text` in double quotes, with `"` and `\` escaped, the control characters as
/// \a \b \f \n \r \t \v or \xNN, bytes that are not UTF-8 as \xNN, and non-printing
/// code points (C1 controls, format characters, spaces other than U+0020, private use,
/// non-characters) as \uNNNN or \UNNNNNNNN. Printable UTF-8 is kept as it is.
std::string Quote(std::string_view text);

/// Appends Quote(text) to `out`.
void AppendQuoted(std::string& out, std::string_view text);

/// `text` unquoted, each byte a terminal must not get as it is (a control character, a
/// non-printing code point, a byte that is not UTF-8) escaped as Quote escapes it, `"`
/// and `\` kept: how a message shows the words of a file or of a server that it quotes
/// within its own text (`unknown escape character: \xff`).
std::string EscapeUnprintable(std::string_view text);

/// `text` with the controls a terminal acts on (IsTerminalControl of
/// base/terminal_control.h, but the tab and the line break) and the bytes that are not
/// UTF-8 escaped as Quote escapes them, all else kept as it is: how the program's own
/// layouts (tables, error reports) show outside text, so that ordinary text, line breaks
/// within it included, prints unchanged while an escape sequence shows as text
/// (`\x1b[2J`) and a bidirectional override as its code (`\u202e`).
std::string EscapeControls(std::string_view text);

/// EscapeControls that escapes the tab and the line break too (\t, \n): for a text that
/// must stay on its one line, an entry of a line-per-entry list.
std::string EscapeControlsInLine(std::string_view text);

/// `text` with only its bytes that are not UTF-8 escaped as Quote escapes them (\xNN):
/// for a text whose controls are dealt with apart (stripped, as printed server texts are).
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_QUOTE_H_
