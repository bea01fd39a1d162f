#include "cli/output/terraform/hcl_text.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace quorix::cli::terraform {

std::string QuoteHCL(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const bool opens_template = i + 1 < text.size() && text[i + 1] == '{';
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '$':
      case '%':
        out.push_back(c);
        if (opens_template) out.push_back(c);
        ++i;
        continue;
      default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\u{:04X}", byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    const Utf8Char cp = DecodeUtf8(text, i);
    if (!cp.valid) {
      out += "\\uFFFD";
    } else if (cp.code < 0xA0) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned>(cp.code));  // C1 controls
    } else {
      out.append(text.substr(i, static_cast<size_t>(cp.size)));
    }
    i += static_cast<size_t>(cp.size);
  }
  out.push_back('"');
  return out;
}

bool IsResourceTypeName(std::string_view name) {
  if (name.empty() || name.front() < 'a' || name.front() > 'z') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace quorix::cli::terraform
