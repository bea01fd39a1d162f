#include "base/percent_encoding.h"

#include <charconv>

namespace quorix {
namespace {

std::string Escaped(std::string_view text, bool blank_as_plus) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUrlUnreserved(c)) {
      out += ch;
    } else if (c == ' ' && blank_as_plus) {
      out += '+';
    } else {
      AppendPercentEscape(out, c);
    }
  }
  return out;
}

std::string Decoded(std::string_view text, bool plus_as_blank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(&text[i + 1], &text[i + 3], byte, 16).ptr == &text[i + 3]) {
      out += static_cast<char>(byte);
      i += 2;
      continue;
    }
    out += plus_as_blank && text[i] == '+' ? ' ' : text[i];
  }
  return out;
}

}  // namespace

bool IsUrlUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void AppendPercentEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

std::string FormEscape(std::string_view text) { return Escaped(text, true); }

std::string PathEscape(std::string_view text) { return Escaped(text, false); }

std::string PercentDecode(std::string_view text) { return Decoded(text, false); }

std::string FormDecode(std::string_view text) { return Decoded(text, true); }

}  // namespace quorix
