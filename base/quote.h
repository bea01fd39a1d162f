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

}  // namespace quorix

#endif  // QUORIX_BASE_QUOTE_H_
