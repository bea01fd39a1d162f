#include "vosdk/proto/fieldmask/mask/json_string.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/json_string.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::AppendUtf8;
using quorix::kReplacementChar;

constexpr quorix::JsonQuoting kMaskKeyQuoting{.html_safe = true,
                                              .invalid_utf8 = quorix::JsonQuoting::kReplace};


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
  quorix::AppendJsonString(out, text, kMaskKeyQuoting);
}

std::string JsonString(std::string_view text) { return quorix::JsonString(text, kMaskKeyQuoting); }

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
      const quorix::Utf8Char u = quorix::DecodeUtf8(literal, i);
      if (u.valid) {
        out.append(literal.substr(i, u.size));
      } else {
        AppendUtf8(out, kReplacementChar);
      }
      i += u.size;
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
    if (quorix::IsHighSurrogate(unit)) {
      // A high surrogate counts only when a low one follows at once.
      if (i + 1 < literal.size() && literal[i] == '\\' && literal[i + 1] == 'u') {
        const size_t save = i;
        i += 2;
        char32_t low = 0;
        if (auto s = read_hex4(low); !s) return std::unexpected(s.error());
        if (quorix::IsLowSurrogate(low)) {
          AppendUtf8(out, quorix::CombineSurrogates(unit, low));
          continue;
        }
        i = save;
      }
      AppendUtf8(out, kReplacementChar);
      continue;
    }
    AppendUtf8(out, unit);  // a lone low surrogate becomes U+FFFD
  }
  while (i < literal.size() && IsJsonSpace(literal[i])) ++i;
  if (i != literal.size()) {
    return quorix::Fail(
        fmt::format("invalid character {} after top-level value", QuoteChar(literal[i])));
  }
  return out;
}

}  // namespace vosdk::fieldmask::mask
