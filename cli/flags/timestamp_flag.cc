#include "cli/flags/timestamp_flag.h"

#include <fmt/format.h>

#include <chrono>

#include "base/text.h"

namespace quorix::cli::flags {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the range of google.protobuf.Timestamp.
constexpr int64_t kMinSeconds = -62'135'596'800;
constexpr int64_t kMaxSeconds = 253'402'300'799;

}  // namespace

// Read as seconds rather than through a nanosecond clock, whose 64-bit count spans only
// the years 1678 to 2262. A zone offset can carry year 0001 or 9999 past the range.
Result<TimestampParts> ParseTimestamp(std::string_view text) {
  return ParseRFC3339Time(
      text, {.min_seconds = kMinSeconds, .max_seconds = kMaxSeconds, .comma_fraction = true});
}

std::string FormatTimestamp(TimestampParts t) {
  using namespace std::chrono;
  int64_t days = t.seconds / kSecondsPerDay;
  int64_t rest = t.seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const year_month_day ymd{sys_days(std::chrono::days(days))};
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), rest / 3600,
                  rest / 60 % 60, rest % 60);
  if (t.nanos != 0) {
    std::string digits = fmt::format("{:09}", t.nanos);
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += 'Z';
  return out;
}

std::string TimestampFlag::String() const {
  if (!value_) return "";
  return FormatTimestamp({value_->seconds(), value_->nanos()});
}

Status TimestampFlag::Set(std::string_view text) {
  auto t = ParseTimestamp(text);
  if (!t) return Fail(t.error());
  auto value = std::make_unique<google::protobuf::Timestamp>();
  value->set_seconds(t->seconds);
  value->set_nanos(t->nanos);
  value_ = std::move(value);
  return Ok();
}

}  // namespace quorix::cli::flags
