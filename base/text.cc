#include "base/text.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <limits>

#include "base/rfc3339.h"
#include "base/utf8.h"

namespace quorix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Code points above ASCII that are not shown as they are: controls, format characters,
// separators other than the ASCII space, private use and non-characters.
bool IsPrintable(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r <= 0xA0 || r == 0xAD) return false;
  if (r >= 0x600 && r <= 0x605) return false;
  if (r == 0x61C || r == 0x6DD || r == 0x70F || r == 0x1680 || r == 0x180E) return false;
  if (r >= 0x2000 && r <= 0x200F) return false;
  if (r >= 0x2028 && r <= 0x202F) return false;
  if (r >= 0x205F && r <= 0x206F) return false;
  if (r == 0x3000 || r == 0xFEFF) return false;
  if (r >= 0xE000 && r <= 0xF8FF) return false;
  if (r >= 0xFFF9 && r <= 0xFFFB) return false;
  if ((r & 0xFFFE) == 0xFFFE) return false;
  if (r >= 0xFDD0 && r <= 0xFDEF) return false;
  if (r >= 0xE0000 && r <= 0xE007F) return false;
  if (r >= 0xF0000) return false;
  return true;
}

void AppendHex(std::string& out, char32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// The fraction of v / 10^prec as ".123" into the tail of buf (trailing zeros and, for a
// zero fraction, the point omitted); returns the new start and the integer part.
size_t FormatFraction(char* buf, size_t w, uint64_t& v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const uint64_t digit = v % 10;
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return w;
}

size_t FormatInt(char* buf, size_t w, uint64_t v) {
  if (v == 0) {
    buf[--w] = '0';
    return w;
  }
  while (v > 0) {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return w;
}

// Appends `text` with the bytes Quote escapes written as it writes them; `"` and `\` are
// escaped only when `quoted`.
void AppendEscaped(std::string& out, std::string_view text, bool quoted) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    const char32_t r = u.code;
    const size_t n = u.size;
    if (!u.valid) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
      ++i;
      continue;
    }
    if (quoted && (r == '"' || r == '\\')) {
      out += '\\';
      out += static_cast<char>(r);
    } else if (IsPrintable(r)) {
      out.append(text.substr(i, n));
    } else {
      switch (r) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (r < 0x20 || r == 0x7F) {
            out += "\\x";
            AppendHex(out, r, 2);
          } else if (r < 0x10000) {
            out += "\\u";
            AppendHex(out, r, 4);
          } else {
            out += "\\U";
            AppendHex(out, r, 8);
          }
      }
    }
    i += n;
  }
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  AppendEscaped(out, text, /*quoted=*/true);
  out += '"';
}

std::string EscapeUnprintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, /*quoted=*/false);
  return out;
}

std::string EscapeInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    if (u.valid) {
      out.append(text.substr(i, u.size));
    } else {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
    }
    i += u.size;
  }
  return out;
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

bool IsUnicodeSpace(char32_t code) {
  switch (code) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

std::string_view TrimAsciiSpace(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  return TrimRightAsciiSpace(text);
}

std::string_view TrimRightAsciiSpace(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimUnicodeSpace(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text, 0);
    if (!c.valid || !IsUnicodeSpace(c.code)) break;
    text.remove_prefix(c.size);
  }
  while (!text.empty()) {
    const Utf8Char c = DecodeLastUtf8(text, text.size());
    if (!c.valid || !IsUnicodeSpace(c.code)) break;
    text.remove_suffix(c.size);
  }
  return text;
}

std::string_view TrimChars(std::string_view text, std::string_view chars) {
  return TrimRightChars(TrimLeftChars(text, chars), chars);
}

std::string_view TrimLeftChars(std::string_view text, std::string_view chars) {
  const size_t begin = text.find_first_not_of(chars);
  return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
}

std::string_view TrimRightChars(std::string_view text, std::string_view chars) {
  const size_t last = text.find_last_not_of(chars);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  std::array<char, 32> arr;
  char* buf = arr.data();
  size_t w = arr.size();
  const int64_t ns = d.count();
  const bool neg = ns < 0;
  uint64_t u = neg ? uint64_t{0} - static_cast<uint64_t>(ns) : static_cast<uint64_t>(ns);
  if (u < 1'000'000'000) {
    // Below a second the unit shrinks: 1.5ms, 250µs, 3ns.
    int prec = 0;
    buf[--w] = 's';
    if (u == 0) {
      buf[--w] = '0';
      return std::string(buf + w, arr.size() - w);
    } else if (u < 1'000) {
      prec = 0;
      buf[--w] = 'n';
    } else if (u < 1'000'000) {
      prec = 3;
      buf[--w] = '\xB5';  // U+00B5, the micro sign, in UTF-8
      buf[--w] = '\xC2';
    } else {
      prec = 6;
      buf[--w] = 'm';
    }
    w = FormatFraction(buf, w, u, prec);
    w = FormatInt(buf, w, u);
  } else {
    buf[--w] = 's';
    w = FormatFraction(buf, w, u, 9);
    w = FormatInt(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = FormatInt(buf, w, u % 60);
      u /= 60;
      // Hours are the largest unit: days differ in length.
      if (u > 0) {
        buf[--w] = 'h';
        w = FormatInt(buf, w, u);
      }
    }
  }
  if (neg) buf[--w] = '-';
  return std::string(buf + w, arr.size() - w);
}

std::string FormatRFC3339(Timestamp t, TimePrecision precision) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd(day);
  const hh_mm_ss<nanoseconds> tod(t - day);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", int(ymd.year()),
                                unsigned(ymd.month()), unsigned(ymd.day()), tod.hours().count(),
                                tod.minutes().count(), tod.seconds().count());
  if (precision == TimePrecision::kNano) {
    int64_t frac = tod.subseconds().count();
    if (frac != 0) {
      std::string digits = fmt::format("{:09}", frac);
      while (digits.back() == '0') digits.pop_back();
      out += '.';
      out += digits;
    }
  }
  out += 'Z';
  return out;
}

std::string FormatTimeText(Timestamp t) {
  std::string out = FormatRFC3339(t, TimePrecision::kNano);  // "…T15:04:05.5Z"
  out.pop_back();
  out[out.find('T')] = ' ';
  out += " +0000 UTC";
  return out;
}

Result<Timestamp> ParseRFC3339(std::string_view text) {
  // A Timestamp counts nanoseconds in 64 bits: about 1678 to 2262. Outside that, say so
  // rather than wrap around.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 1;
  auto t = ParseRFC3339Time(text, {.min_seconds = -kLimit, .max_seconds = kLimit});
  if (!t) return Fail(std::move(t.error()));
  return Timestamp(std::chrono::seconds(t->seconds)) + std::chrono::nanoseconds(t->nanos);
}

}  // namespace quorix
