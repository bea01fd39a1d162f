// Small text forms that messages all over quorix use.
//
// Quote (base/quote.h, included here) gives the double-quoted, escaped form in which
// messages show user input; FormatDuration the compact duration text
// ("1m0s", "1.5s", "250ms"); FormatRFC3339 and ParseRFC3339 the timestamp text, and
// FormatTimeText its plain form with blanks;
// EqualFoldAscii compares keys and header names whose case does not matter, and
// AsciiLowered gives their one lower-case form ("Trace_ID" -> "trace_id"), whatever the
// locale: other bytes, UTF-8 among them, stay as they are.
#ifndef QUORIX_BASE_TEXT_H_
#define QUORIX_BASE_TEXT_H_

#include <chrono>
#include <string>
#include <string_view>

#include "base/quote.h"
#include "base/result.h"

namespace quorix {

/// `c` in lower case when it is an ASCII capital letter, else `c`.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// `text` with every ASCII capital letter in lower case.
std::string AsciiLowered(std::string_view text);

/// Whether `a` and `b` are equal but for the case of ASCII letters ("Trace_ID", "trace_id").
bool EqualFoldAscii(std::string_view a, std::string_view b);

/// Whether `c` is one of the ASCII digits 0 to 9.
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

/// Trimming. ASCII white space is " \t\n\v\f\r" (what isspace takes in the C locale);
/// Unicode white space adds U+0085, U+00A0 and the other code points of the White_Space
/// property, for text that people paste (tokens, SSH config lines, labels).
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsUnicodeSpace(char32_t code);

/// `text` without ASCII white space at both ends, or at its end alone.
std::string_view TrimAsciiSpace(std::string_view text);
std::string_view TrimRightAsciiSpace(std::string_view text);

/// `text` without Unicode white space at both ends.
std::string_view TrimUnicodeSpace(std::string_view text);

/// `text` without the bytes of `chars` at both ends, at its start or at its end.
std::string_view TrimChars(std::string_view text, std::string_view chars);
std::string_view TrimLeftChars(std::string_view text, std::string_view chars);
std::string_view TrimRightChars(std::string_view text, std::string_view chars);

/// Duration text: hours, minutes and seconds with a decimal fraction ("72h3m0.5s",
/// "1m0s"); below one second the largest fitting unit of ms, µs or ns ("1.5ms");
/// "0s" for zero; a leading "-" for negative durations.
std::string FormatDuration(std::chrono::nanoseconds d);

/// Timestamps.
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

/// How many fractional digits FormatRFC3339 writes.
enum class TimePrecision {
  kSeconds,  ///< "2006-01-02T15:04:05Z"
  kNano,     ///< up to nine digits, trailing zeros dropped: "2006-01-02T15:04:05.5Z"
};

/// The RFC 3339 text of `t` in UTC.
std::string FormatRFC3339(Timestamp t, TimePrecision precision = TimePrecision::kSeconds);

/// The plain text of a point in time in UTC, as log records and messages show it: the
/// date, the time of day with up to nine fractional digits (trailing zeros dropped), the
/// zone offset and the zone name, separated by blanks: "2006-01-02 15:04:05.5 +0000 UTC".
std::string FormatTimeText(Timestamp t);

/// Reads an RFC 3339 timestamp ("2006-01-02T15:04:05Z", "…05.123+02:00"; "t" and "z"
/// accepted as well) between the years 1678 and 2262, the range of a Timestamp. The
/// error reads `parsing time "…": …`.
Result<Timestamp> ParseRFC3339(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_H_
