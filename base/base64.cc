#include "base/base64.h"

#include <array>
#include <cstdint>

namespace quorix {
namespace {

constexpr std::string_view kStandardDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr uint8_t kNoDigit = 0xFF;

constexpr std::array<uint8_t, 256> ValuesOf(std::string_view digits) {
  std::array<uint8_t, 256> values{};
  for (auto& v : values) v = kNoDigit;
  for (size_t i = 0; i < digits.size(); ++i) values[static_cast<uint8_t>(digits[i])] = i;
  return values;
}

constexpr std::array<uint8_t, 256> kStandardValues = ValuesOf(kStandardDigits);
constexpr std::array<uint8_t, 256> kUrlValues = ValuesOf(kUrlDigits);

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

std::unexpected<Error> IllegalAt(size_t offset) {
  return Fail("illegal base64 data at input byte " + std::to_string(offset));
}

}  // namespace

void AppendBase64(std::string& out, std::string_view bytes, Base64Encoding encoding) {
  const std::string_view digits =
      encoding.alphabet == Base64Alphabet::kUrl ? kUrlDigits : kStandardDigits;
  const auto byte = [&](size_t i) { return uint32_t{static_cast<uint8_t>(bytes[i])}; };
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (const size_t left = bytes.size() - i; left > 0) {
    uint32_t v = byte(i) << 16;
    if (left == 2) v |= byte(i + 1) << 8;
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    if (left == 2) out += digits[(v >> 6) & 63];
    if (encoding.padding) out.append(left == 2 ? 1 : 2, '=');
  }
}

std::string Base64Encode(std::string_view bytes, Base64Encoding encoding) {
  std::string out;
  AppendBase64(out, bytes, encoding);
  return out;
}

Result<std::string> Base64Decode(std::string_view text, Base64Encoding encoding) {
  const std::array<uint8_t, 256>& values =
      encoding.alphabet == Base64Alphabet::kUrl ? kUrlValues : kStandardValues;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  size_t at = 0;
  while (at < text.size()) {
    // One quantum: up to four digits, line breaks between them skipped.
    uint8_t digits[4] = {0, 0, 0, 0};
    size_t n = 0;
    bool last = false;
    while (n < 4) {
      if (at == text.size()) {
        if (n == 0) return out;
        // A quantum cut short: one digit never makes a byte, and padded text has none.
        if (n == 1 || encoding.padding) return IllegalAt(at - n);
        last = true;
        break;
      }
      const char c = text[at++];
      if (const uint8_t v = values[static_cast<uint8_t>(c)]; v != kNoDigit) {
        digits[n++] = v;
        continue;
      }
      if (IsLineBreak(c)) continue;
      if (c != '=' || !encoding.padding) return IllegalAt(at - 1);
      // Padding: "xx==" or "xxx=", then only line breaks to the end.
      if (n < 2) return IllegalAt(at - 1);
      if (n == 2) {
        while (at < text.size() && IsLineBreak(text[at])) ++at;
        if (at == text.size()) return IllegalAt(text.size());
        if (text[at] != '=') return IllegalAt(at - 1);
        ++at;
      }
      while (at < text.size() && IsLineBreak(text[at])) ++at;
      if (at < text.size()) return IllegalAt(at);
      last = true;
      break;
    }
    const uint32_t v = uint32_t{digits[0]} << 18 | uint32_t{digits[1]} << 12 |
                       uint32_t{digits[2]} << 6 | digits[3];
    out += static_cast<char>(v >> 16);
    if (n > 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (n > 3) out += static_cast<char>(v & 0xFF);
    if (last) break;
  }
  return out;
}

}  // namespace quorix
