#include "cli/commands/common/o11y/time_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::o11y {
namespace {

using namespace std::chrono_literals;

// A local zone with daylight saving time that the C library knows without a database:
// +01:00 in winter, +02:00 in summer.
class TimeValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_tz_ = old;
    had_tz_ = old != nullptr;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static Timestamp At(std::string_view rfc3339) { return *ParseRFC3339(rfc3339); }

  std::string old_tz_;
  bool had_tz_ = false;
};

TEST_F(TimeValuesTest, AcceptedForms) {
  const Timestamp now = At("2024-05-01T12:00:00Z");
  const Timestamp fallback = At("2000-01-01T00:00:00Z");
  struct Case {
    std::string text;
    bool end;
    std::string want;  // RFC 3339 in UTC
    std::optional<Zone> zone;
  };
  const Case cases[] = {
      {"", false, "2000-01-01T00:00:00Z", std::nullopt},
      {"now", true, "2024-05-01T12:00:00Z", std::nullopt},
      {"2024-05-01T10:00:00Z", false, "2024-05-01T10:00:00Z", Zone::UTC()},
      {"2024-05-01T10:00:00.5+05:30", false, "2024-05-01T04:30:00.5Z", Zone::Fixed(19800)},
      // The local offset at that time names the local zone.
      {"2024-05-01T10:00:00+02:00", false, "2024-05-01T08:00:00Z", Zone::Local()},
      {"2024-01-01T10:00:00+02:00", false, "2024-01-01T08:00:00Z", Zone::Fixed(7200)},
      {"2024-05-01 10:00:00", false, "2024-05-01T08:00:00Z", Zone::Local()},
      {"2024-05-01 10:00:00.25", false, "2024-05-01T08:00:00.25Z", Zone::Local()},
      {"2024-05-01", false, "2024-04-30T22:00:00Z", Zone::Local()},
      {"2024-05-01", true, "2024-05-01T21:59:59.999999999Z", Zone::Local()},
      // The day the clocks go forward has 23 hours.
      {"2024-03-31", true, "2024-03-31T21:59:59.999999999Z", Zone::Local()},
      {"90m", false, "2024-05-01T10:30:00Z", std::nullopt},
      {"1d12h30m", false, "2024-04-29T23:30:00Z", std::nullopt},
      {"0s", false, "2024-05-01T12:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = ParseTimeWithLocation(c.text, fallback, c.end, now);
    ASSERT_THAT(got, IsOk()) << c.text;
    EXPECT_EQ(FormatRFC3339(got->time, TimePrecision::kNano), c.want) << c.text;
    EXPECT_EQ(got->zone, c.zone) << c.text;
  }
}

TEST_F(TimeValuesTest, OtherTextsAreInvalidArguments) {
  for (std::string_view text :
       {"-5m", "NOW", "01.05.2024", "2024-02-30", "2024-05-01T25:00:00Z", "2024-05-01T10:00:00",
        "2024-05-01T10:00:00.1234567890Z", "2024-05-01 10:00", "5 minutes", "2024-5-01"}) {
    auto got = ParseTimeWithLocation(text, Timestamp{}, false, Timestamp{});
    EXPECT_THAT(got, IsErrorWithMessage("invalid time format: " + std::string(text)));
    EXPECT_THAT(got, IsErrorKind<errors::InvalidArgumentError>()) << text;
  }
}

TEST_F(TimeValuesTest, Formats) {
  const Timestamp t = At("2024-01-31T12:05:09.042000100Z");
  EXPECT_EQ(FormatDateTimeMillis(t, Zone::UTC()), "2024-01-31 12:05:09.042");
  EXPECT_EQ(FormatDateTimeMillis(t, Zone::Local()), "2024-01-31 13:05:09.042");
  EXPECT_EQ(FormatDateTimeMillis(t, Zone::Fixed(-3600 * 5 - 1800)), "2024-01-31 06:35:09.042");
  EXPECT_EQ(FormatRFC3339Nano(t, Zone::UTC()), "2024-01-31T12:05:09.0420001Z");
  EXPECT_EQ(FormatRFC3339Nano(t, Zone::Local()), "2024-01-31T13:05:09.0420001+01:00");
  EXPECT_EQ(FormatRFC3339Nano(At("2024-07-01T00:00:00Z"), Zone::Local()),
            "2024-07-01T02:00:00+02:00");
  EXPECT_EQ(FormatRFC3339Nano(At("2024-07-01T00:00:00Z"), Zone::Fixed(-9000)),
            "2024-06-30T21:30:00-02:30");
  // Before the epoch the fraction still counts forward from the second.
  EXPECT_EQ(FormatDateTimeMillis(At("1969-12-31T23:59:59.250Z"), Zone::UTC()),
            "1969-12-31 23:59:59.250");
}

TEST(TimestampAcceptedUsageTest, ListsTheFormsOfOneMoment) {
  EXPECT_EQ(TimestampAcceptedUsage(),
            "\nAccepts a duration (7d, 2h, 30m, 10s, 100ms, 1d12h30m, now) of time before now or a "
            "timestamp in various formats: ('2006-01-02T15:04:05.999Z', '2006-01-02T15:04:05Z', "
            "'2006-01-02 15:04:05', '2006-01-02').\n");
}

}  // namespace
}  // namespace quorix::cli::o11y
