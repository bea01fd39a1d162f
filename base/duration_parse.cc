#include "base/duration_parse.h"

#include <fmt/format.h>

#include <limits>

#include "base/text.h"

namespace quorix {
namespace {

// Nanoseconds per unit, or 0 for an unknown unit.
uint64_t UnitNanos(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") return 1'000;  // µs, μs
  if (unit == "ms") return 1'000'000;
  if (unit == "s") return 1'000'000'000;
  if (unit == "m") return 60'000'000'000;
  if (unit == "h") return 3'600'000'000'000;
  return 0;
}

}  // namespace

Result<std::chrono::nanoseconds> ParseDuration(std::string_view text, DurationSyntax syntax) {
  using std::chrono::nanoseconds;
  constexpr uint64_t kInt64Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The largest magnitude of a part and of the total; a positive total is checked against
  // kInt64Max at the end, so that a later part's unit error still comes first.
  const uint64_t max = syntax.full_negative_range ? kInt64Max + 1 : kInt64Max;
  const auto invalid = [&] { return Fail(fmt::format("invalid duration {}", Quote(text))); };
  std::string_view s = text;
  if (s == "0") return nanoseconds(0);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (syntax.signed_zero && s == "0") return nanoseconds(0);
  if (s.empty()) return invalid();
  uint64_t total = 0;
  while (!s.empty()) {
    if (!IsAsciiDigit(s[0]) && s[0] != '.') return invalid();
    // The whole part, kept exactly up to `max`.
    uint64_t whole = 0;
    bool too_large = false;
    // Whether the number leaves 64 bits, judged digit by digit without its last one.
    uint64_t wide = 0;
    bool beyond_64_bits = false;
    size_t i = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i) {
      const uint64_t d = static_cast<uint64_t>(s[i] - '0');
      if (wide > (std::numeric_limits<uint64_t>::max() - 9) / 10) beyond_64_bits = true;
      if (!beyond_64_bits) wide = wide * 10 + d;
      if (whole > (max - d) / 10) too_large = true;
      if (!too_large) whole = whole * 10 + d;
    }
    const bool has_whole = i > 0;
    // The fraction: up to 18 significant digits are kept, which is finer than 1 ns for
    // every unit up to hours; further digits cannot change the truncated result.
    uint64_t frac = 0;
    uint64_t scale = 1;
    bool has_frac = false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      for (; i < s.size() && IsAsciiDigit(s[i]); ++i) {
        has_frac = true;
        if (scale < 1'000'000'000'000'000'000ULL) {
          frac = frac * 10 + static_cast<uint64_t>(s[i] - '0');
          scale *= 10;
        }
      }
    }
    if (!has_whole && !has_frac) return invalid();
    if (syntax.number_before_unit && beyond_64_bits) return invalid();
    size_t j = i;
    while (j < s.size() && !IsAsciiDigit(s[j]) && s[j] != '.') ++j;
    if (j == i) return Fail(fmt::format("missing unit in duration {}", Quote(text)));
    const std::string_view unit = s.substr(i, j - i);
    const uint64_t unit_ns = UnitNanos(unit);
    if (unit_ns == 0) {
      return Fail(fmt::format("unknown unit {} in duration {}", Quote(unit), Quote(text)));
    }
    s.remove_prefix(j);
    if (too_large || whole > max / unit_ns) return invalid();
    uint64_t part = whole * unit_ns;
    if (frac > 0) {
      if (syntax.exact_fraction) {
        // frac / scale of a unit, in whole nanoseconds (truncated), computed exactly.
        part += static_cast<uint64_t>(static_cast<unsigned __int128>(frac) * unit_ns / scale);
      } else {
        part += static_cast<uint64_t>(static_cast<double>(frac) *
                                      (static_cast<double>(unit_ns) / static_cast<double>(scale)));
      }
      if (part > max) return invalid();
    }
    total += part;
    if (total > max) return invalid();
  }
  if (negative) {
    if (total == kInt64Max + 1) return nanoseconds(std::numeric_limits<int64_t>::min());
    return nanoseconds(-static_cast<int64_t>(total));
  }
  if (total > kInt64Max) return invalid();
  return nanoseconds(static_cast<int64_t>(total));
}

}  // namespace quorix
