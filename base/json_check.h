// The strict check of a JSON document: exactly the grammar of RFC 8259, and each member
// name at most once in its object. For readers whose decoder takes more than JSON (the
// protocol-buffer JSON reader takes single quotes, trailing commas, control characters in
// strings and a member given twice, the last one winning): what the check refuses is
// never decoded, and the fault names the byte where the document stops being JSON. What
// such a decoder refuses without naming a place is refused here too, where it stands: an
// escape of half a surrogate pair without the other half (no character), a number past
// the largest double (a number too small for one reads as zero, as decoders read it).
//
//   CheckJson(R"({"a": 1,})")   // {.pos = 8, .problem = "expected a member name in double quotes,
//   found \"}\""} CheckJson(R"({"a": 1, "a": 2})")   // {.pos = 9, .problem = "member \"a\" given
//   twice"} CheckJson(R"(["\ud800"])")   // {.pos = 2, .problem = "\\ud800 is half of a surrogate
//   pair, ..."}
//
// Bytes that are not UTF-8 are the caller's to refuse.
#ifndef QUORIX_BASE_JSON_CHECK_H_
#define QUORIX_BASE_JSON_CHECK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorix {

/// Whether a text leaves JSON's grammar, or keeps it and is refused for what it holds.
enum class JsonFaultKind {
  kGrammar,     ///< no JSON from `pos` on (or the text ends too soon)
  kOutOfRange,  ///< a number, at `pos`, past the largest double
  kContent,     ///< a member named twice, half a surrogate pair, nesting too deep
};

/// Where a text stops being JSON, and why (its words escaped, ready for a message).
struct JsonFault {
  size_t pos = 0;  ///< the offending byte; the text's size when the text ends too soon
  std::string problem;
  JsonFaultKind kind = JsonFaultKind::kGrammar;
};

/// None when `text` is one JSON value, white space around it allowed, with no object or
/// array nested deeper than `max_depth` levels; else the first fault.
std::optional<JsonFault> CheckJson(std::string_view text, int max_depth = 512);

}  // namespace quorix

#endif  // QUORIX_BASE_JSON_CHECK_H_
