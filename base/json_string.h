// JSON string literals: the one writer of quoted JSON text in quorix.
//
// The quotation mark and the backslash are escaped, so are the control characters
// (\b \f \n \r \t, others as \u00XX); everything else is copied as it is unless the
// caller asks for more through JsonQuoting:
//
//   JsonString("a\"b\n")                              // "a\"b\n"
//   JsonString("<b>", {.html_safe = true})           // "\u003cb\u003e"
//   JsonString("a\xff", {.invalid_utf8 = kReplace})  // "a\ufffd"
//
// Writers differ on purpose: command output is safe inside HTML and JavaScript and
// always valid UTF-8; the log query API and the schema text keep other bytes unchanged.
#ifndef QUORIX_BASE_JSON_STRING_H_
#define QUORIX_BASE_JSON_STRING_H_

#include <string>
#include <string_view>

namespace quorix {

/// How AppendJsonString treats what JSON itself lets through.
struct JsonQuoting {
  /// What becomes of a byte that is not part of well-formed UTF-8 (see base/utf8.h).
  enum InvalidUtf8 {
    kKeep,     ///< copied as it is
    kReplace,  ///< written as \ufffd, one for each such byte
  };

  /// "<", ">" and "&" as \u003c, \u003e and \u0026, so the text can stand in HTML.
  bool html_safe = false;
  /// U+2028 and U+2029 as \u2028 and \u2029: JavaScript reads them as line ends.
  bool escape_line_separators = false;
  InvalidUtf8 invalid_utf8 = kKeep;
};

/// Appends `text` to `out` as a JSON string literal, quotation marks included.
void AppendJsonString(std::string& out, std::string_view text, JsonQuoting how = {});

/// `text` as a JSON string literal.
std::string JsonString(std::string_view text, JsonQuoting how = {});

}  // namespace quorix

#endif  // QUORIX_BASE_JSON_STRING_H_
