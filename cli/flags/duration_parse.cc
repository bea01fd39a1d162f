#include "cli/flags/duration_parse.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

#include "base/text.h"

namespace quorix::cli::flags {
namespace {

constexpr uint64_t kMaxMagnitude = uint64_t{1} << 63;  // |INT64_MIN|

uint64_t UnitNanos(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") return 1'000;
  if (unit == "ms") return 1'000'000;
  if (unit == "s") return 1'000'000'000;
  if (unit == "m") return 60'000'000'000;
  if (unit == "h") return 3'600'000'000'000;
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<std::chrono::nanoseconds> ParseDuration(std::string_view text) {
  const auto invalid = [&] { return Fail(fmt::format("invalid duration {}", Quote(text))); };
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return std::chrono::nanoseconds(0);
  if (s.empty()) return invalid();
  uint64_t total = 0;
  while (!s.empty()) {
    if (!IsDigit(s[0]) && s[0] != '.') return invalid();
    // The whole part, kept exactly; a value beyond 2^63 ns overflows whatever the unit.
    uint64_t whole = 0;
    bool whole_overflow = false;
    size_t i = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      const uint64_t d = static_cast<uint64_t>(s[i] - '0');
      if (whole > (kMaxMagnitude - d) / 10) whole_overflow = true;
      if (!whole_overflow) whole = whole * 10 + d;
    }
    const bool has_whole = i > 0;
    // The fraction: up to 18 significant digits are kept, which is finer than 1 ns for
    // every unit up to hours; further digits cannot change the truncated result.
    uint64_t frac = 0;
    uint64_t scale = 1;
    bool has_frac = false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      for (; i < s.size() && IsDigit(s[i]); ++i) {
        has_frac = true;
        if (scale < 1'000'000'000'000'000'000ULL) {
          frac = frac * 10 + static_cast<uint64_t>(s[i] - '0');
          scale *= 10;
        }
      }
    }
    if (!has_whole && !has_frac) return invalid();
    size_t j = i;
    while (j < s.size() && !IsDigit(s[j]) && s[j] != '.') ++j;
    if (j == i) return Fail(fmt::format("missing unit in duration {}", Quote(text)));
    const std::string_view unit = s.substr(i, j - i);
    const uint64_t unit_ns = UnitNanos(unit);
    if (unit_ns == 0) {
      return Fail(fmt::format("unknown unit {} in duration {}", Quote(unit), Quote(text)));
    }
    s.remove_prefix(j);
    if (whole_overflow || whole > kMaxMagnitude / unit_ns) return invalid();
    uint64_t part = whole * unit_ns;
    if (frac > 0) {
      // frac / scale of a unit, in whole nanoseconds (truncated), computed exactly.
      const unsigned __int128 f = static_cast<unsigned __int128>(frac) * unit_ns / scale;
      part += static_cast<uint64_t>(f);
      if (part > kMaxMagnitude) return invalid();
    }
    total += part;
    if (total > kMaxMagnitude) return invalid();
  }
  if (negative) {
    if (total == kMaxMagnitude)
      return std::chrono::nanoseconds(std::numeric_limits<int64_t>::min());
    return std::chrono::nanoseconds(-static_cast<int64_t>(total));
  }
  if (total > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return invalid();
  return std::chrono::nanoseconds(static_cast<int64_t>(total));
}

}  // namespace quorix::cli::flags
