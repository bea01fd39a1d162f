#include "cli/flags/timestamp_flag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::flags {
namespace {

TEST(TimestampFlagTest, ReadsAndPrintsInUtc) {
  const struct {
    std::string_view text;
    int64_t seconds;
    int32_t nanos;
    std::string_view printed;
  } cases[] = {
      {"2024-01-02T03:04:05+02:00", 1704157445, 0, "2024-01-02T01:04:05Z"},
      {"2024-01-02T03:04:05.500Z", 1704164645, 500'000'000, "2024-01-02T03:04:05.5Z"},
      {"2024-01-02T03:04:05,25Z", 1704164645, 250'000'000, "2024-01-02T03:04:05.25Z"},
      {"2024-01-02T03:04:05.1234567891Z", 1704164645, 123'456'789,
       "2024-01-02T03:04:05.123456789Z"},
      {"1970-01-01T00:00:00Z", 0, 0, "1970-01-01T00:00:00Z"},
      {"1969-12-31T23:59:59.5Z", -1, 500'000'000, "1969-12-31T23:59:59.5Z"},
      {"0001-01-01T00:00:00Z", -62135596800, 0, "0001-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.999999999Z", 253402300799, 999'999'999,
       "9999-12-31T23:59:59.999999999Z"},
      {"2024-02-29T12:00:00-05:30", 1709227800, 0, "2024-02-29T17:30:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TimestampFlag flag;
    ASSERT_THAT(flag.Set(c.text), IsOk());
    EXPECT_EQ(flag.Value()->seconds(), c.seconds);
    EXPECT_EQ(flag.Value()->nanos(), c.nanos);
    EXPECT_EQ(flag.String(), c.printed);
  }
}

TEST(TimestampFlagTest, Rejects) {
  const struct {
    std::string_view text, error;
  } cases[] = {
      {"2024-01-02", "parsing time \"2024-01-02\": not in RFC 3339 form"},
      {"2024-01-02T03:04:05", "parsing time \"2024-01-02T03:04:05\": not in RFC 3339 form"},
      {"2024-01-02 03:04:05Z", "parsing time \"2024-01-02 03:04:05Z\": not in RFC 3339 form"},
      {"2024-01-02T03:04:05.Z", "parsing time \"2024-01-02T03:04:05.Z\": not in RFC 3339 form"},
      {"2024-01-02T03:04:05Zx",
       "parsing time \"2024-01-02T03:04:05Zx\": extra text after the time"},
      {"2023-02-29T00:00:00Z", "parsing time \"2023-02-29T00:00:00Z\": day out of range"},
      {"2024-01-02T24:00:00Z", "parsing time \"2024-01-02T24:00:00Z\": time of day out of range"},
      {"0001-01-01T00:00:00+01:00",
       "parsing time \"0001-01-01T00:00:00+01:00\": year out of range"},
      {"24-01-02T03:04:05Z", "parsing time \"24-01-02T03:04:05Z\": not in RFC 3339 form"},
  };
  for (const auto& c : cases) {
    TimestampFlag flag;
    EXPECT_THAT(flag.Set(c.text), IsErrorWithMessage(std::string(c.error)));
    EXPECT_EQ(flag.Value(), nullptr);
    EXPECT_EQ(flag.String(), "");
  }
  TimestampFlag flag;
  EXPECT_EQ(flag.Type(), "timestamp");
  ASSERT_THAT(flag.Set("2024-01-02T03:04:05Z"), IsOk());
  EXPECT_THAT(flag.Set("bad"), IsErrorWithMessage(::testing::HasSubstr("not in RFC 3339 form")));
  EXPECT_EQ(flag.String(), "2024-01-02T03:04:05Z");
}

}  // namespace
}  // namespace quorix::cli::flags
