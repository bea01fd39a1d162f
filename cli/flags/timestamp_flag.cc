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

// Read here rather than through a nanosecond clock, whose 64-bit count spans only the
// years 1678 to 2262.
Result<TimestampParts> ParseTimestamp(std::string_view text) {
  const auto fail = [&](std::string_view why) {
    return Fail(fmt::format("parsing time {}: {}", Quote(text), why));
  };
  size_t i = 0;
  const auto digits = [&](size_t n, int& value) {
    if (i + n > text.size()) return false;
    value = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = text[i + k];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    i += n;
    return true;
  };
  const auto expect = [&](char a, char b = 0) {
    if (i < text.size() && (text[i] == a || (b != 0 && text[i] == b))) {
      ++i;
      return true;
    }
    return false;
  };
  int y, mo, d, h, mi, s;
  if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d) ||
      !expect('T', 't') || !digits(2, h) || !expect(':') || !digits(2, mi) || !expect(':') ||
      !digits(2, s)) {
    return fail("not in RFC 3339 form");
  }
  int64_t nanos = 0;
  if (expect('.', ',')) {
    int count = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (count < 9) nanos = nanos * 10 + (text[i] - '0');
      ++count;
      ++i;
    }
    if (count == 0) return fail("not in RFC 3339 form");
    for (int k = count; k < 9; ++k) nanos *= 10;
  }
  int offset_minutes = 0;
  if (!expect('Z', 'z')) {
    int sign = 0;
    if (expect('+')) {
      sign = 1;
    } else if (expect('-')) {
      sign = -1;
    }
    int oh, om;
    if (sign == 0 || !digits(2, oh) || !expect(':') || !digits(2, om) || oh > 23 || om > 59) {
      return fail("not in RFC 3339 form");
    }
    offset_minutes = sign * (oh * 60 + om);
  }
  if (i != text.size()) return fail("extra text after the time");
  using namespace std::chrono;
  const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)),
                           day(static_cast<unsigned>(d))};
  if (!ymd.ok()) return fail("day out of range");
  if (h > 23 || mi > 59 || s > 59) return fail("time of day out of range");
  const int64_t days = sys_days(ymd).time_since_epoch().count();
  TimestampParts out;
  out.seconds = days * kSecondsPerDay + h * 3600 + mi * 60 + s - offset_minutes * 60;
  out.nanos = static_cast<int32_t>(nanos);
  // A zone offset can carry year 0001 or 9999 past the range of a Timestamp.
  if (out.seconds < kMinSeconds || out.seconds > kMaxSeconds) return fail("year out of range");
  return out;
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
