// Scanning JSON text without decoding it: where a string, a value or a run of white space
// ends. For code that keeps a document's own text (its members' raw values, its layout)
// and has already checked that the document is JSON; on text that is not, the ends it
// finds are the text's end or the first byte that cannot continue the token.
//
//   JsonValueEnd(R"({"a": [1, "]"]} x)", 0)   // 15: the object, brackets in strings aside
//   JsonStringEnd(R"("a\"b" x)", 0)           // 6: one past the closing quotation mark
#ifndef QUORIX_BASE_JSON_SCAN_H_
#define QUORIX_BASE_JSON_SCAN_H_

#include <cstddef>
#include <string_view>

namespace quorix {

/// JSON's white space: space, tab, line feed and carriage return.
constexpr bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The first position from `at` that is not JSON white space.
size_t SkipJsonSpace(std::string_view json, size_t at);

/// One past the closing quotation mark of the string that opens at `json[at]`.
size_t JsonStringEnd(std::string_view json, size_t at);

/// One past the value that starts at `json[at]`: a string, an object or array (to its
/// matching bracket), or a number or literal (to the next white space, comma or bracket).
size_t JsonValueEnd(std::string_view json, size_t at);

}  // namespace quorix

#endif  // QUORIX_BASE_JSON_SCAN_H_
