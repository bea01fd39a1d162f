// JSON text as quorix writes it: strings, numbers and whole generic values.
//
// Every JSON text the command line prints goes through these writers, so they agree on
// the details scripts notice:
//   - strings escape `"` and `\`, the control characters (\n, \r, \t, others as \u00XX,
//     DEL, the C1 and the bidirectional controls included, which a terminal would act on),
//     the HTML-sensitive `<`, `>` and `&` (as \u003c, \u003e, \u0026) and the line
//     separators U+2028 and U+2029; a byte that is not UTF-8 becomes \ufffd;
//   - floating-point numbers are written in the shortest form that reads back exactly, in
//     plain notation unless the magnitude is below 1e-6 or from 1e21 up ("1e-7", "1e+21");
//   - generic values write object members in key order (nlohmann::json keeps them sorted),
//     compact or indented by a number of blanks per level, with ": " after keys when
//     indented; empty objects and lists stay "{}" and "[]".
#ifndef QUORIX_CLI_OUTPUT_JSONTEXT_JSON_TEXT_H_
#define QUORIX_CLI_OUTPUT_JSONTEXT_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/json_string.h"

namespace quorix::cli::io::jsontext {

/// How command output quotes strings (see the file comment).
inline constexpr JsonQuoting kOutputQuoting{.html_safe = true,
                                            .escape_line_separators = true,
                                            .escape_controls = true,
                                            .invalid_utf8 = JsonQuoting::kReplace};

/// Appends `text` as a JSON string literal, quotes included.
void AppendString(std::string& out, std::string_view text);

/// Appends `value` as a JSON number; `bits` is 32 for values of a float field, where the
/// shortest form is that of the single-precision value. Not for NaN and infinities.
void AppendFloat(std::string& out, double value, int bits = 64);

/// Appends `value` as JSON, compact when `indent` is 0, else indented by `indent` blanks
/// per level. NaN and infinities (which JSON lacks) are written as null.
void AppendValue(std::string& out, const nlohmann::json& value, int indent = 0);

/// AppendValue into a new string.
std::string Dump(const nlohmann::json& value, int indent = 0);

/// A comma, a line break and blanks: a prefix of it is each separator of indented text.
inline constexpr std::string_view kLineBreaks =
    ",\n                                                                "
    "                                                                ";

/// Appends a comma when `comma`, then a line break and `count` blanks (the indentation of
/// one line), with one append for any but the deepest lines.
inline void AppendNewline(std::string& out, int count, bool comma = false) {
  const size_t blanks = static_cast<size_t>(count);
  const size_t from = comma ? 0 : 1;
  if (blanks <= kLineBreaks.size() - 2) {
    out.append(kLineBreaks.data() + from, blanks + 2 - from);
    return;
  }
  out.append(kLineBreaks.data() + from, 2 - from);
  out.append(blanks, ' ');
}

}  // namespace quorix::cli::io::jsontext

#endif  // QUORIX_CLI_OUTPUT_JSONTEXT_JSON_TEXT_H_
