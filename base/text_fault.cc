#include "base/text_fault.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "base/text_position.h"
#include "base/utf8.h"

namespace quorix {

std::string_view TextFault(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "holds a NUL byte";
  if (!IsValidUtf8(text)) return "is not valid UTF-8";
  return {};
}

Status CheckText(std::string_view where, std::string_view text) {
  const std::string_view fault = TextFault(text);
  if (fault.empty()) return Ok();
  return Fail(fmt::format("{}: the value {}", where, fault));
}

Status CheckDocumentUtf8(std::string_view text) {
  const size_t bad = InvalidUtf8Offset(text);
  if (bad == std::string_view::npos) return Ok();
  const TextPosition at = TextPositionAt(text, bad);
  return Fail(fmt::format("line {}, column {}: a byte that is not UTF-8: {}", at.line, at.column,
                          EscapeUnprintable(text.substr(bad, 1))));
}

}  // namespace quorix
