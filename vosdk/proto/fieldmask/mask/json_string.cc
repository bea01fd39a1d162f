#include "vosdk/proto/fieldmask/mask/json_string.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/text.h"

namespace vosdk::fieldmask::mask {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at text[i], 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t i, char32_t& rune) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const auto cont = [&](size_t k) { return i + k < text.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) {
    rune = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    rune = (char32_t(c & 0x1F) << 6) | (b(1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    rune = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (rune < 0x800 || (rune >= 0xD800 && rune <= 0xDFFF)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    rune = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
           (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (rune < 0x10000 || rune > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

void AppendUtf8(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

// A byte of the input as the error texts show it: 'q', '\n', '\x01'.
std::string QuoteChar(char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  const std::string q = quorix::Quote(std::string_view(&c, 1));
  return "'" + q.substr(1, q.size() - 2) + "'";
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    char32_t rune = 0;
    const size_t n = Utf8Length(text, i, rune);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  out += '"';
}

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text);
  return out;
}

quorix::Result<std::string> UnquoteJsonString(std::string_view literal) {
  size_t i = 0;
  while (i < literal.size() && IsJsonSpace(literal[i])) ++i;
  if (i == literal.size()) return quorix::Fail("unexpected end of JSON input");
  if (literal[i] != '"') {
    return quorix::Fail(
        fmt::format("invalid character {} looking for beginning of value", QuoteChar(literal[i])));
  }
  ++i;
  std::string out;
  for (;;) {
    if (i >= literal.size()) return quorix::Fail("unexpected end of JSON input");
    const char c = literal[i];
    if (c == '"') {
      ++i;
      break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return quorix::Fail(fmt::format("invalid character {} in string literal", QuoteChar(c)));
    }
    if (c != '\\') {
      char32_t rune = 0;
      const size_t n = Utf8Length(literal, i, rune);
      if (n == 0) {
        AppendUtf8(out, kReplacement);
        ++i;
      } else {
        out.append(literal.substr(i, n));
        i += n;
      }
      continue;
    }
    if (++i >= literal.size()) return quorix::Fail("unexpected end of JSON input");
    const char e = literal[i++];
    switch (e) {
      case '"':
        out += '"';
        continue;
      case '\\':
        out += '\\';
        continue;
      case '/':
        out += '/';
        continue;
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'u':
        break;
      default:
        return quorix::Fail(
            fmt::format("invalid character {} in string escape code", QuoteChar(e)));
    }
    // \uXXXX, possibly the first half of a surrogate pair.
    const auto read_hex4 = [&](char32_t& value) -> quorix::Status {
      value = 0;
      for (int k = 0; k < 4; ++k) {
        if (i >= literal.size()) return quorix::Fail("unexpected end of JSON input");
        const int h = HexValue(literal[i]);
        if (h < 0) {
          return quorix::Fail(fmt::format(
              "invalid character {} in \\u hexadecimal character escape", QuoteChar(literal[i])));
        }
        value = value * 16 + static_cast<char32_t>(h);
        ++i;
      }
      return quorix::Ok();
    };
    char32_t unit = 0;
    if (auto s = read_hex4(unit); !s) return std::unexpected(s.error());
    if (unit >= 0xD800 && unit < 0xDC00) {
      // A high surrogate counts only when a low one follows at once.
      if (i + 1 < literal.size() && literal[i] == '\\' && literal[i + 1] == 'u') {
        const size_t save = i;
        i += 2;
        char32_t low = 0;
        if (auto s = read_hex4(low); !s) return std::unexpected(s.error());
        if (low >= 0xDC00 && low < 0xE000) {
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
        i = save;
      }
      AppendUtf8(out, kReplacement);
      continue;
    }
    if (unit >= 0xDC00 && unit < 0xE000) unit = kReplacement;
    AppendUtf8(out, unit);
  }
  while (i < literal.size() && IsJsonSpace(literal[i])) ++i;
  if (i != literal.size()) {
    return quorix::Fail(
        fmt::format("invalid character {} after top-level value", QuoteChar(literal[i])));
  }
  return out;
}

}  // namespace vosdk::fieldmask::mask
