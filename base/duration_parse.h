// Duration text read back: the counterpart of FormatDuration (base/text.h).
//
//   ParseDuration("300ms")   // 300ms
//   ParseDuration("-1.5h")   // -90min
//   ParseDuration("2h45m")   // 165min
//   ParseDuration("1d")      // error: unknown unit "d" in duration "1d"
//
// An optional sign, then one or more decimal numbers, each with an optional fraction and
// one of the units ns, us (also µs or μs), ms, s, m, h; the single "0" needs no unit.
// The total must fit in a signed 64-bit count of nanoseconds; parts of a nanosecond are
// dropped. (Texts with day units are read by conversion/wellknown/duration.)
//
// Errors: `invalid duration "<text>"`, `missing unit in duration "<text>"`,
// `unknown unit "<unit>" in duration "<text>"`.
#ifndef QUORIX_BASE_DURATION_PARSE_H_
#define QUORIX_BASE_DURATION_PARSE_H_

#include <chrono>
#include <string_view>

#include "base/result.h"

namespace quorix {

/// How ParseDuration reads. The defaults are the command line's; each option keeps an
/// older reading that a caller still needs (the keepalive environment sets all four).
struct DurationSyntax {
  /// "-0" and "+0" need no unit, as "0" does.
  bool signed_zero = true;
  /// Fractions are exact, truncated to the nanosecond ("0.999999999999999999s" is
  /// 999999999ns); otherwise computed in binary floating point, which can round up (1s).
  bool exact_fraction = true;
  /// -2^63 ns is accepted; otherwise the magnitude stops at 2^63 - 1 ns either way.
  bool full_negative_range = true;
  /// A number too large for 64 bits is refused as an `invalid duration` before its unit
  /// is read; otherwise a bad unit is reported first.
  bool number_before_unit = false;
};

/// Reads a duration text; see the file comment.
Result<std::chrono::nanoseconds> ParseDuration(std::string_view text, DurationSyntax syntax = {});

}  // namespace quorix

#endif  // QUORIX_BASE_DURATION_PARSE_H_
