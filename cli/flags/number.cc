#include "cli/flags/number.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/bool_text.h"
#include "base/text.h"

namespace quorix::cli::flags {
namespace {

std::unexpected<Error> SyntaxError(std::string_view text) {
  return Fail(fmt::format("parsing {}: invalid syntax", Quote(text)));
}
std::unexpected<Error> RangeError(std::string_view text) {
  return Fail(fmt::format("parsing {}: value out of range", Quote(text)));
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Underscores are allowed only after a base prefix, each one between two digits or
// between the prefix and a digit.
bool UnderscoresOk(std::string_view digits, bool prefixed) {
  bool saw_underscore = false;
  char prev = prefixed ? '0' : '!';  // '0' stands for "prefix or digit"
  for (char c : digits) {
    if (c == '_') {
      if (!prefixed || prev != '0') return false;
      saw_underscore = true;
      prev = '_';
    } else {
      prev = '0';
    }
  }
  return !saw_underscore || prev != '_';
}

// Reads the magnitude of an unsigned integer text without sign. `overflow` is set when
// the value does not fit in 64 bits.
bool ReadMagnitude(std::string_view s, uint64_t& value, bool& overflow) {
  int base = 10;
  bool prefixed = false;
  if (s.size() >= 2 && s[0] == '0') {
    const char p = s[1];
    if (p == 'x' || p == 'X') {
      base = 16, prefixed = true, s.remove_prefix(2);
    } else if (p == 'o' || p == 'O') {
      base = 8, prefixed = true, s.remove_prefix(2);
    } else if (p == 'b' || p == 'B') {
      base = 2, prefixed = true, s.remove_prefix(2);
    } else {
      // A bare leading zero makes the number octal; underscores are allowed as after a
      // prefix ("0_7").
      base = 8, prefixed = true, s.remove_prefix(1);
      if (s.empty()) return false;
    }
  }
  if (s.empty()) return false;
  if (!UnderscoresOk(s, prefixed)) return false;
  value = 0;
  overflow = false;
  bool any = false;
  for (char c : s) {
    if (c == '_') continue;
    const int d = DigitValue(c);
    if (d >= base) return false;
    any = true;
    if (overflow) continue;
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) /
                    static_cast<uint64_t>(base)) {
      overflow = true;
      continue;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return any;
}

}  // namespace

Result<int64_t> ParseInt(std::string_view text, int bits) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  bool overflow = false;
  if (!ReadMagnitude(s, magnitude, overflow)) return SyntaxError(text);
  const uint64_t limit = uint64_t{1} << (bits - 1);  // |min| of the signed range
  if (overflow) return RangeError(text);
  if (negative) {
    if (magnitude > limit) return RangeError(text);
    return magnitude == limit ? std::numeric_limits<int64_t>::min() >> (64 - bits)
                              : -static_cast<int64_t>(magnitude);
  }
  if (magnitude >= limit) return RangeError(text);
  return static_cast<int64_t>(magnitude);
}

Result<uint64_t> ParseUint(std::string_view text, int bits) {
  uint64_t magnitude = 0;
  bool overflow = false;
  if (!ReadMagnitude(text, magnitude, overflow)) return SyntaxError(text);
  if (overflow) return RangeError(text);
  if (bits < 64 && magnitude >= (uint64_t{1} << bits)) return RangeError(text);
  return magnitude;
}

Result<double> ParseFloat(std::string_view text, int bits) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s[0] == '+' || s[0] == '-') return SyntaxError(text);
  std::string lower = AsciiLowered(s);
  double value = 0;
  if (lower == "inf" || lower == "infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (lower == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    std::chars_format format = std::chars_format::general;
    if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') {
      format = std::chars_format::hex;
      lower.erase(0, 2);
      // A hexadecimal float needs its binary exponent ("0x1p-2").
      if (lower.find('p') == std::string::npos) return SyntaxError(text);
    } else if (lower.find_first_of("pn") != std::string::npos) {
      return SyntaxError(text);
    }
    const char* begin = lower.data();
    const char* end = begin + lower.size();
    if (bits == 32) {
      float f = 0;
      const auto [ptr, ec] = std::from_chars(begin, end, f, format);
      if (ec == std::errc::invalid_argument || ptr != end) return SyntaxError(text);
      if (ec == std::errc::result_out_of_range) return RangeError(text);
      value = f;
    } else {
      const auto [ptr, ec] = std::from_chars(begin, end, value, format);
      if (ec == std::errc::invalid_argument || ptr != end) return SyntaxError(text);
      if (ec == std::errc::result_out_of_range) return RangeError(text);
    }
  }
  return negative ? -value : value;
}

Result<bool> ParseBool(std::string_view text) {
  if (const std::optional<bool> b = ReadBool(text)) return *b;
  return SyntaxError(text);
}

}  // namespace quorix::cli::flags
