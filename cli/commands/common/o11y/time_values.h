// Time values of the logging commands: the zones in which results are shown, the time
// texts that --since and --until accept, and the help sentence that lists them.
//
//   auto since = ParseTimeWithLocation("2024-05-01T10:00:00+02:00", now - 1h, false);
//   // since->time is 08:00 UTC; since->zone is a fixed zone of +02:00
//
// The library has no time-zone database: a zone is UTC, the process's local zone (as the C
// library sees it through TZ) or a fixed offset, which is all the accepted texts can name.
#ifndef QUORIX_CLI_COMMANDS_COMMON_O11Y_TIME_VALUES_H_
#define QUORIX_CLI_COMMANDS_COMMON_O11Y_TIME_VALUES_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/text.h"

namespace quorix::cli::o11y {

/// A time zone: UTC, the local zone or a fixed offset east of UTC.
class Zone {
 public:
  static Zone UTC() { return Zone(Kind::kUTC, 0); }
  static Zone Local() { return Zone(Kind::kLocal, 0); }
  static Zone Fixed(int offset_seconds) { return Zone(Kind::kFixed, offset_seconds); }

  bool IsUTC() const { return kind_ == Kind::kUTC; }
  bool IsLocal() const { return kind_ == Kind::kLocal; }
  /// Seconds east of UTC at `t`.
  int OffsetAt(Timestamp t) const;

  friend bool operator==(const Zone&, const Zone&) = default;

 private:
  enum class Kind { kUTC, kLocal, kFixed };
  Zone(Kind kind, int offset) : kind_(kind), offset_(offset) {}
  Kind kind_;
  int offset_;
};

/// Date and time of day to the millisecond in `zone`: "2024-01-31 13:05:09.042".
std::string FormatDateTimeMillis(Timestamp t, const Zone& zone);

/// RFC 3339 in `zone` with up to nine fraction digits, trailing zeros dropped, and the
/// offset ("Z" for a zero offset): "2024-01-31T13:05:09.042+02:00".
std::string FormatRFC3339Nano(Timestamp t, const Zone& zone);

/// A parsed time and the zone the text named, if it named one.
struct ParsedTime {
  Timestamp time;
  std::optional<Zone> zone;
};

/// Reads a time text: empty (gives `default_time`), "now", RFC 3339 with or without a
/// fraction, "2006-01-02 15:04:05" and "2006-01-02" in the local zone (the date alone as an
/// end, `end_of_day`, is the last nanosecond of that day), or a non-negative duration with
/// day units meaning that long before `now`. Anything else is an invalid argument
/// "invalid time format: <text>".
Result<ParsedTime> ParseTimeWithLocation(std::string_view text, Timestamp default_time,
                                         bool end_of_day, Timestamp now);
/// The same with the current time as `now`.
Result<ParsedTime> ParseTimeWithLocation(std::string_view text, Timestamp default_time,
                                         bool end_of_day);

/// The help sentence on the accepted time forms, with a line break before and after.
std::string TimestampAcceptedUsage();

/// The current time.
Timestamp Now();

}  // namespace quorix::cli::o11y

#endif  // QUORIX_CLI_COMMANDS_COMMON_O11Y_TIME_VALUES_H_
