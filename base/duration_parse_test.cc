#include "base/duration_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "base/testing/error_matchers.h"

namespace quorix {
namespace {

// The command line reads durations with the default syntax.
TEST(ParseDurationTest, Accepts) {
  const struct {
    std::string_view text;
    int64_t ns;
  } cases[] = {
      {"0", 0},
      {"+0", 0},
      {"-0", 0},
      {"0s", 0},
      {"300ms", 300'000'000},
      {"1h30m", 5'400'000'000'000},
      {"2h45m", 9'900'000'000'000},
      {"-1.5h", -5'400'000'000'000},
      {"-1.5s", -1'500'000'000},
      {"1.5ms", 1'500'000},
      {"1us", 1'000},
      {"1\xC2\xB5s", 1'000},  // micro sign
      {"1\xCE\xBCs", 1'000},  // Greek mu
      {"10ns", 10},
      {".5s", 500'000'000},
      {"1.s", 1'000'000'000},
      {"1h1m1s1ms1us1ns", 3'661'001'001'001},
      {"0.5ns", 0},
      // Exact fractions of an hour, which binary floating point would round.
      {"0.1h", 360'000'000'000},
      {"1.000000001s", 1'000'000'001},
      {"9223372036854775807ns", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808ns", std::numeric_limits<int64_t>::min()},
      {"2562047h47m16.854775807s", std::numeric_limits<int64_t>::max()},
      {"0.999999999999999999s", 999'999'999},  // truncated, never rounded up
      {"0.999999999999999999ns", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseDuration(c.text);
    ASSERT_THAT(got, IsOk());
    EXPECT_EQ(got->count(), c.ns);
  }
}

TEST(ParseDurationTest, Rejects) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"", "invalid duration \"\""},
      {"-", "invalid duration \"-\""},
      {"90", "missing unit in duration \"90\""},
      {"00", "missing unit in duration \"00\""},
      {"1h30", "missing unit in duration \"1h30\""},
      {"1x", "unknown unit \"x\" in duration \"1x\""},
      {"1 s", "unknown unit \" s\" in duration \"1 s\""},
      {"1d", "unknown unit \"d\" in duration \"1d\""},
      {".s", "invalid duration \".s\""},
      {"s", "invalid duration \"s\""},
      {" 1s", "invalid duration \" 1s\""},
      {"1s-1s", "unknown unit \"s-\" in duration \"1s-1s\""},
      {"1.5.5s", "missing unit in duration \"1.5.5s\""},
      {"9223372036854775808ns", "invalid duration \"9223372036854775808ns\""},
      {"3000000h", "invalid duration \"3000000h\""},
      {"2562047h48m", "invalid duration \"2562047h48m\""},
      {"99999999999999999999999s", "invalid duration \"99999999999999999999999s\""},
      // The unit is checked before the size of the number.
      {"99999999999999999999x", "unknown unit \"x\" in duration \"99999999999999999999x\""},
      {"99999999999999999999", "missing unit in duration \"99999999999999999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(ParseDuration(c.text), IsErrorWithMessage(std::string(c.error)));
  }
}

// Each option of DurationSyntax alone, against the default on the texts where it matters.
TEST(ParseDurationTest, EachOptionKeepsItsOlderReading) {
  const struct {
    std::string_view text;
    DurationSyntax syntax;
    int64_t ns;              // when accepted
    std::string_view error;  // empty when accepted
  } cases[] = {
      {"-0", {}, 0, ""},
      {"-0", {.signed_zero = false}, 0, "missing unit in duration \"-0\""},
      {"+0", {.signed_zero = false}, 0, "missing unit in duration \"+0\""},
      {"0", {.signed_zero = false}, 0, ""},
      {"0.999999999999999999s", {}, 999'999'999, ""},
      {"0.999999999999999999s", {.exact_fraction = false}, 1'000'000'000, ""},
      {"0.333333333333333333h", {.exact_fraction = false}, 1'199'999'999'999, ""},
      {"1.5s", {.exact_fraction = false}, 1'500'000'000, ""},
      {"-9223372036854775808ns", {}, std::numeric_limits<int64_t>::min(), ""},
      {"-9223372036854775808ns",
       {.full_negative_range = false},
       0,
       "invalid duration \"-9223372036854775808ns\""},
      {"-9223372036854775807ns",
       {.full_negative_range = false},
       -std::numeric_limits<int64_t>::max(),
       ""},
      {"9223372036854775807ns",
       {.full_negative_range = false},
       std::numeric_limits<int64_t>::max(),
       ""},
      {"9223372036854775808ns1x",
       {},
       0,
       "unknown unit \"x\" in duration \"9223372036854775808ns1x\""},
      {"99999999999999999999x", {}, 0, "unknown unit \"x\" in duration \"99999999999999999999x\""},
      {"99999999999999999999x",
       {.number_before_unit = true},
       0,
       "invalid duration \"99999999999999999999x\""},
      {"10000000000000000000x",
       {.number_before_unit = true},
       0,
       "unknown unit \"x\" in duration \"10000000000000000000x\""},  // fits in 64 bits
      {"99999999999999999999",
       {.number_before_unit = true},
       0,
       "invalid duration \"99999999999999999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseDuration(c.text, c.syntax);
    if (c.error.empty()) {
      ASSERT_THAT(got, IsOk());
      EXPECT_EQ(got->count(), c.ns);
    } else {
      EXPECT_THAT(got, IsErrorWithMessage(std::string(c.error)));
    }
  }
}

}  // namespace
}  // namespace quorix
