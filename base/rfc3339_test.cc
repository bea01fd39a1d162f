#include "base/rfc3339.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "base/text.h"

namespace quorix {
namespace {

TEST(RFC3339TimeTest, TimeKeepsItsRangeAndOptionalComma) {
  constexpr RFC3339Syntax kWide{.min_seconds = -62'135'596'800, .max_seconds = 253'402'300'799};
  constexpr RFC3339Syntax kComma{
      .min_seconds = kWide.min_seconds, .max_seconds = kWide.max_seconds, .comma_fraction = true};
  const struct {
    std::string_view in;
    RFC3339Syntax syntax;
    int64_t seconds;
    int32_t nanos;
    std::string_view error;  // empty when accepted
  } cases[] = {
      {"1970-01-01T00:00:00Z", kWide, 0, 0, ""},
      {"9999-12-31T23:59:59.999999999Z", kWide, 253'402'300'799, 999'999'999, ""},
      {"0001-01-01T00:00:00Z", kWide, -62'135'596'800, 0, ""},
      {"0001-01-01T00:30:00+01:00", kWide, 0, 0, "year out of range"},  // the offset counts
      {"9999-12-31T23:30:00-01:00", kWide, 0, 0, "year out of range"},
      {"0000-01-01T00:00:00Z", kWide, 0, 0, "year out of range"},
      {"2024-01-02T03:04:05,25Z", kComma, 1'704'164'645, 250'000'000, ""},
      {"2024-01-02T03:04:05,25Z", kWide, 0, 0, "not in RFC 3339 form"},
      {"2024-02-30T03:04:05Z", kWide, 0, 0, "day out of range"},
      {"2024-01-02T03:60:05Z", kWide, 0, 0, "time of day out of range"},
      {"2024-01-02T03:04:05Z ", kWide, 0, 0, "extra text after the time"},
      {"1970-01-01T00:00:01Z", {.min_seconds = 0, .max_seconds = 0}, 0, 0, "year out of range"},
  };
  for (const auto& c : cases) {
    auto got = ParseRFC3339Time(c.in, c.syntax);
    if (c.error.empty()) {
      ASSERT_THAT(got, IsOk()) << c.in;
      EXPECT_EQ(got->seconds, c.seconds) << c.in;
      EXPECT_EQ(got->nanos, c.nanos) << c.in;
    } else {
      EXPECT_THAT(got,
                  IsErrorWithMessage("parsing time " + Quote(c.in) + ": " + std::string(c.error)))
          << c.in;
    }
  }
  EXPECT_THAT(
      ParseRFC3339("2024-01-02T03:04:05,25Z"),
      IsErrorWithMessage(R"(parsing time "2024-01-02T03:04:05,25Z": not in RFC 3339 form)"));
}

}  // namespace
}  // namespace quorix
