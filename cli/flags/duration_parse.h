// Duration text of plain duration flags: "300ms", "-1.5h", "2h45m", "0".
//
// An optional sign, then one or more decimal numbers, each with an optional fraction and
// one of the units ns, us (also µs or μs), ms, s, m, h. The single "0" needs no unit.
// The total must fit in a signed 64-bit count of nanoseconds; parts of a nanosecond are
// dropped. (Texts with day units are read by conversion/wellknown/duration.)
//
// Errors: `invalid duration "<text>"`, `missing unit in duration "<text>"`,
// `unknown unit "<unit>" in duration "<text>"`.
#ifndef QUORIX_CLI_FLAGS_DURATION_PARSE_H_
#define QUORIX_CLI_FLAGS_DURATION_PARSE_H_

#include <chrono>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::flags {

/// Reads a duration text; see the file comment.
Result<std::chrono::nanoseconds> ParseDuration(std::string_view text);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_DURATION_PARSE_H_
