#include "cli/commands/common/o11y/time_values.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <ctime>

#include "cli/runtime/errors/errors.h"
#include "conversion/wellknown/duration/duration.h"

namespace quorix::cli::o11y {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

struct Civil {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t nanos = 0;
};

// The wall-clock reading of `t` at `offset` seconds east of UTC.
Civil ToCivil(Timestamp t, int offset) {
  const auto secs = floor<seconds>(t);
  const int64_t nanos = (t - secs).count();
  const auto local = secs + seconds(offset);
  const auto day = floor<days>(local);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss hms(local - day);
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count()),
          nanos};
}

std::string OffsetText(int offset) {
  if (offset == 0) return "Z";
  const char sign = offset < 0 ? '-' : '+';
  const int abs = offset < 0 ? -offset : offset;
  return fmt::format("{}{:02}:{:02}", sign, abs / 3600, abs / 60 % 60);
}

// A small cursor over the text being parsed.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool Digits(int count, int* out) {
    if (text_.size() - pos_ < static_cast<size_t>(count)) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    *out = value;
    return true;
  }
  bool Char(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // "." and one to nine digits, as nanoseconds; absent is zero.
  bool Fraction(int64_t* nanos) {
    *nanos = 0;
    if (!Char('.')) return true;
    int n = 0;
    int64_t value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (++n > 9) return false;
      value = value * 10 + (text_[pos_++] - '0');
    }
    if (n == 0) return false;
    for (int i = n; i < 9; ++i) value *= 10;
    *nanos = value;
    return true;
  }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool ValidDate(const Civil& c) {
  if (c.month < 1 || c.month > 12 || c.day < 1) return false;
  const std::chrono::year_month_day_last last(
      std::chrono::year(c.year), std::chrono::month_day_last(std::chrono::month(c.month)));
  return static_cast<unsigned>(c.day) <= static_cast<unsigned>(last.day());
}

bool ScanDate(Scanner& s, Civil& c) {
  return s.Digits(4, &c.year) && s.Char('-') && s.Digits(2, &c.month) && s.Char('-') &&
         s.Digits(2, &c.day) && ValidDate(c);
}

bool ScanClock(Scanner& s, Civil& c) {
  return s.Digits(2, &c.hour) && s.Char(':') && s.Digits(2, &c.minute) && s.Char(':') &&
         s.Digits(2, &c.second) && c.hour < 24 && c.minute < 60 && c.second < 60;
}

// The instant of a wall-clock reading at a fixed offset.
Timestamp FromCivil(const Civil& c, int offset) {
  const sys_days day = std::chrono::year_month_day(
      std::chrono::year(c.year), std::chrono::month(c.month), std::chrono::day(c.day));
  const sys_seconds secs =
      day + std::chrono::hours(c.hour) + std::chrono::minutes(c.minute) + seconds(c.second);
  return Timestamp(secs - seconds(offset)) + nanoseconds(c.nanos);
}

// The instant of a wall-clock reading in the local zone (the C library settles gaps and
// repeats of daylight-saving changes).
Timestamp FromLocalCivil(const Civil& c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;
  const std::time_t secs = std::mktime(&tm);
  return Timestamp(seconds(secs)) + nanoseconds(c.nanos);
}

std::optional<ParsedTime> ParseRFC3339Form(std::string_view text) {
  Scanner s(text);
  Civil c;
  if (!ScanDate(s, c) || !s.Char('T') || !ScanClock(s, c) || !s.Fraction(&c.nanos)) {
    return std::nullopt;
  }
  if (s.Char('Z')) {
    if (!s.AtEnd()) return std::nullopt;
    return ParsedTime{FromCivil(c, 0), Zone::UTC()};
  }
  const char sign = s.Peek();
  if ((sign != '+' && sign != '-') || !s.Char(sign)) return std::nullopt;
  int hours = 0, minutes = 0;
  if (!s.Digits(2, &hours) || !s.Char(':') || !s.Digits(2, &minutes) || !s.AtEnd() || hours > 23 ||
      minutes > 59) {
    return std::nullopt;
  }
  const int offset = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  const Timestamp t = FromCivil(c, offset);
  const Zone zone = Zone::Local().OffsetAt(t) == offset ? Zone::Local() : Zone::Fixed(offset);
  return ParsedTime{t, zone};
}

std::optional<ParsedTime> ParseLocalForms(std::string_view text, bool end_of_day) {
  Scanner s(text);
  Civil c;
  if (!ScanDate(s, c)) return std::nullopt;
  if (s.AtEnd()) {
    if (!end_of_day) return ParsedTime{FromLocalCivil(c), Zone::Local()};
    const std::chrono::year_month_day next =
        sys_days(std::chrono::year_month_day(std::chrono::year(c.year), std::chrono::month(c.month),
                                             std::chrono::day(c.day))) +
        days(1);
    Civil midnight;
    midnight.year = static_cast<int>(next.year());
    midnight.month = static_cast<int>(static_cast<unsigned>(next.month()));
    midnight.day = static_cast<int>(static_cast<unsigned>(next.day()));
    return ParsedTime{FromLocalCivil(midnight) - nanoseconds(1), Zone::Local()};
  }
  if (!s.Char(' ') || !ScanClock(s, c) || !s.Fraction(&c.nanos) || !s.AtEnd()) {
    return std::nullopt;
  }
  return ParsedTime{FromLocalCivil(c), Zone::Local()};
}

// A non-negative duration with day units, in nanoseconds; none when the text is no such
// duration or does not fit.
std::optional<nanoseconds> ParseBackDuration(std::string_view text) {
  auto d = conversion::duration::ParseDuration(text);
  if (!d || d->seconds() < 0 || d->nanos() < 0) return std::nullopt;
  constexpr int64_t kMaxSeconds = INT64_MAX / 1'000'000'000 - 1;
  if (d->seconds() > kMaxSeconds) return std::nullopt;
  return nanoseconds(d->seconds() * 1'000'000'000 + d->nanos());
}

}  // namespace

int Zone::OffsetAt(Timestamp t) const {
  switch (kind_) {
    case Kind::kUTC:
      return 0;
    case Kind::kFixed:
      return offset_;
    case Kind::kLocal: {
      const std::time_t secs =
          static_cast<std::time_t>(floor<seconds>(t).time_since_epoch().count());
      std::tm tm{};
      if (localtime_r(&secs, &tm) == nullptr) return 0;
      return static_cast<int>(tm.tm_gmtoff);
    }
  }
  return 0;
}

std::string FormatDateTimeMillis(Timestamp t, const Zone& zone) {
  const Civil c = ToCivil(t, zone.OffsetAt(t));
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second, c.nanos / 1'000'000);
}

std::string FormatRFC3339Nano(Timestamp t, const Zone& zone) {
  const int offset = zone.OffsetAt(t);
  const Civil c = ToCivil(t, offset);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day,
                                c.hour, c.minute, c.second);
  if (c.nanos != 0) {
    std::string frac = fmt::format("{:09}", c.nanos);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return out + OffsetText(offset);
}

Timestamp Now() {
  return std::chrono::time_point_cast<nanoseconds>(std::chrono::system_clock::now());
}

Result<ParsedTime> ParseTimeWithLocation(std::string_view text, Timestamp default_time,
                                         bool end_of_day, Timestamp now) {
  if (text.empty()) return ParsedTime{default_time, std::nullopt};
  if (text == "now") return ParsedTime{now, std::nullopt};
  if (auto t = ParseRFC3339Form(text)) return *t;
  if (auto t = ParseLocalForms(text, end_of_day)) return *t;
  if (auto d = ParseBackDuration(text)) return ParsedTime{now - *d, std::nullopt};
  return Fail(errors::NewInvalidArgumentError(Error(fmt::format("invalid time format: {}", text))));
}

Result<ParsedTime> ParseTimeWithLocation(std::string_view text, Timestamp default_time,
                                         bool end_of_day) {
  return ParseTimeWithLocation(text, default_time, end_of_day, Now());
}

std::string TimestampAcceptedUsage() {
  return "\nAccepts a duration (7d, 2h, 30m, 10s, 100ms, 1d12h30m, now) of time before now or a "
         "timestamp in various formats: ('2006-01-02T15:04:05.999Z', '2006-01-02T15:04:05Z', "
         "'2006-01-02 15:04:05', '2006-01-02').\n";
}

}  // namespace quorix::cli::o11y
