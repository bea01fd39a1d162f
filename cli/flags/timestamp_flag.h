// TimestampFlag: a flag that fills a google.protobuf.Timestamp from RFC 3339 text.
//
// "2024-01-02T03:04:05Z", "2024-01-02T03:04:05.5+02:00": a four-digit year, month and day
// joined by "-", T, hours, minutes and seconds joined by ":", an optional fraction after a
// period or a comma (digits beyond the ninth are dropped), and Z or a signed hh:mm offset.
// It prints back in UTC with the fraction trimmed of trailing zeros
// ("2024-01-02T01:04:05Z"). Unset, the flag holds no message and prints as "".
#ifndef QUORIX_CLI_FLAGS_TIMESTAMP_FLAG_H_
#define QUORIX_CLI_FLAGS_TIMESTAMP_FLAG_H_

#include <google/protobuf/timestamp.pb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/rfc3339.h"
#include "cli/flags/value.h"

namespace quorix::cli::flags {

/// An instant as seconds since 1970-01-01T00:00:00Z and nanoseconds (0 to 999999999),
/// covering the years 0001 to 9999 that RFC 3339 text can name.
using TimestampParts = RFC3339Time;

/// Reads RFC 3339 text as TimestampFlag does (a comma may stand for the decimal point).
/// The error is `parsing time "<text>": ...`.
Result<TimestampParts> ParseTimestamp(std::string_view text);

/// The RFC 3339 text of an instant in UTC, the fraction trimmed of trailing zeros.
std::string FormatTimestamp(TimestampParts t);

/// See the file comment; "timestamp" in help.
class TimestampFlag final : public Value {
 public:
  TimestampFlag() = default;

  std::string String() const override;
  /// Reads the text; an error is the time reader's, and the value stays.
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "timestamp"; }

  /// The message, or null while the flag was never set.
  const google::protobuf::Timestamp* Value() const { return value_.get(); }

 private:
  std::unique_ptr<google::protobuf::Timestamp> value_;
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_TIMESTAMP_FLAG_H_
