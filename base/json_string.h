// JSON string literals: the one writer and the one reader of quoted JSON text in quorix.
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
//
// ReadJsonString reads a literal back with every escape, a surrogate pair as its code
// point and a lone surrogate as U+FFFD; a fault says what and where, so that each reader
// words it as its own errors do.
#ifndef QUORIX_BASE_JSON_STRING_H_
#define QUORIX_BASE_JSON_STRING_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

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
  /// The controls a terminal acts on that JSON lets through (base/terminal_control.h: DEL,
  /// the C1 controls, the bidirectional controls) as \u007f, \u0085, \u202e and so on, as
  /// JSON already writes the C0 ones.
  bool escape_controls = false;
  InvalidUtf8 invalid_utf8 = kKeep;
};

/// Appends `text` to `out` as a JSON string literal, quotation marks included.
void AppendJsonString(std::string& out, std::string_view text, JsonQuoting how = {});

/// `text` as a JSON string literal.
std::string JsonString(std::string_view text, JsonQuoting how = {});

/// Appends `json`, JSON text that another writer made (a whole document or one string
/// token of it), with "<", ">", "&", U+2028 and U+2029 escaped as `html_safe` and
/// `escape_line_separators` write them. Valid JSON holds these only inside string
/// literals, so nothing else of the text changes.
void AppendHtmlSafeJson(std::string& out, std::string_view json);

/// Why a JSON string literal could not be read, and where.
struct JsonStringFault {
  enum Kind {
    kEnd,      ///< the text ends inside the literal
    kControl,  ///< a control character below U+0020 stands unescaped
    kEscape,   ///< a backslash before a character that starts no escape
    kHex,      ///< "\u" not followed by four hexadecimal digits
  };
  Kind kind = kEnd;
  size_t pos = 0;  ///< the offending byte; the text's size for kEnd
};

/// A literal read by ReadJsonString.
struct JsonStringRead {
  /// The decoded text: a view of the input itself where the literal needed no decoding,
  /// else of the caller's scratch string.
  std::string_view value;
  size_t end = 0;  ///< the position just after the closing quotation mark
};

/// Reads the literal whose opening quotation mark is at `text[pos]`. Bytes that are not
/// UTF-8 are kept or become U+FFFD as `invalid_utf8` says. `scratch` holds the decoded
/// text when it differs from the input.
std::expected<JsonStringRead, JsonStringFault> ReadJsonString(
    std::string_view text, size_t pos, std::string& scratch,
    JsonQuoting::InvalidUtf8 invalid_utf8 = JsonQuoting::kKeep);

}  // namespace quorix

#endif  // QUORIX_BASE_JSON_STRING_H_
