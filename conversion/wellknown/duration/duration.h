// Duration text with units from nanoseconds up to days, read exactly into a
// google.protobuf.Duration: "7d", "1d12h30m", "100ms", "-1.5s", "0".
//
//   Result<google::protobuf::Duration> d = conversion::duration::ParseDuration("1d12h");
//
// A text is an optional sign and one or more parts, each a decimal number and a unit:
// "ns", "us" (also "µs" U+00B5 and "μs" U+03BC), "ms", "s", "m", "h", "d" (24 hours).
// Parts may come in any order and repeat; their values add up. The sum is kept in
// nanoseconds as a 99-bit binary floating-point number, every operation rounded to
// nearest, ties to even, so whole nanoseconds are exact far beyond the 64-bit range;
// fractions of a nanosecond are dropped.
#ifndef QUORIX_CONVERSION_WELLKNOWN_DURATION_DURATION_H_
#define QUORIX_CONVERSION_WELLKNOWN_DURATION_DURATION_H_

#include <google/protobuf/duration.pb.h>

#include <string_view>

#include "base/result.h"

namespace conversion::duration {

/// Reads `text` as a duration (see the file comment). The empty text and "0" (with or
/// without a sign) are zero. Errors, with texts quoted as by quorix::Quote:
///   "empty duration with sign"                      a sign alone
///   `duration part should start with digit or point "<rest>"`
///   `duration part should have at least one digit "<rest>"`
///   `missing unit in duration "<text>"`
///   `unknown unit "<unit>" in duration "<text>"`
///   `overflow in duration "<text>"`                   more than 2^63-1 seconds
/// where <rest> is the text from the failing part on and <text> the whole text.
quorix::Result<google::protobuf::Duration> ParseDuration(std::string_view text);

}  // namespace conversion::duration

#endif  // QUORIX_CONVERSION_WELLKNOWN_DURATION_DURATION_H_
