// RFC 3339 timestamps as seconds and nanoseconds, for ranges beyond a Timestamp's.
//
// ParseRFC3339 (base/text.h) reads into a nanosecond clock, which spans the years 1678 to
// 2262; ParseRFC3339Time reads the same form within any range of whole seconds, and may
// take a comma for the decimal point:
//
//   ParseRFC3339Time("0001-01-01T00:00:00Z", kYears1To9999)   // {-62135596800, 0}
//   ParseRFC3339Time("…T03:04:05,25Z", {…, .comma_fraction = true})
#ifndef QUORIX_BASE_RFC3339_H_
#define QUORIX_BASE_RFC3339_H_

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace quorix {

/// An instant as seconds since 1970-01-01T00:00:00Z and the nanoseconds after them.
struct RFC3339Time {
  int64_t seconds = 0;
  int32_t nanos = 0;
};

/// What ParseRFC3339Time accepts besides the form itself.
struct RFC3339Syntax {
  /// The instants accepted, in whole seconds after the zone offset is applied; outside
  /// them the error says "year out of range".
  int64_t min_seconds = 0;
  int64_t max_seconds = 0;
  /// "05,25" as well as "05.25" for a fraction of a second.
  bool comma_fraction = false;
};

/// Reads "2006-01-02T15:04:05Z" or "…05.123+02:00" ("t" and "z" accepted as well; digits
/// of a fraction beyond the ninth dropped). The error reads `parsing time "…": …`.
Result<RFC3339Time> ParseRFC3339Time(std::string_view text, const RFC3339Syntax& syntax);

}  // namespace quorix

#endif  // QUORIX_BASE_RFC3339_H_
