#include "base/text_fault.h"

#include <fmt/format.h>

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

}  // namespace quorix
