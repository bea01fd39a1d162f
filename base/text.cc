#include "base/text.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <limits>

#include "base/rfc3339.h"
#include "base/utf8.h"

namespace quorix {
namespace {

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

}  // namespace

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

std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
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
