#include "cli/flags/number.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/testing/error_matchers.h"

namespace quorix::cli::flags {
namespace {

struct IntCase {
  std::string_view text;
  int bits;
  int64_t want;
  std::string_view error;  // empty: success
};

TEST(ParseIntTest, Table) {
  const IntCase cases[] = {
      {"0", 64, 0, ""},
      {"42", 64, 42, ""},
      {"+42", 64, 42, ""},
      {"-42", 64, -42, ""},
      {"0x1000", 64, 4096, ""},
      {"0XfF", 64, 255, ""},
      {"-0x10", 64, -16, ""},
      {"0o17", 64, 15, ""},
      {"017", 64, 15, ""},
      {"0b101", 64, 5, ""},
      {"0x_FF", 64, 255, ""},
      {"0b1010_1010", 64, 170, ""},
      {"0_7", 64, 7, ""},
      {"9223372036854775807", 64, std::numeric_limits<int64_t>::max(), ""},
      {"-9223372036854775808", 64, std::numeric_limits<int64_t>::min(), ""},
      {"2147483647", 32, 2147483647, ""},
      {"-2147483648", 32, -2147483648LL, ""},
      {"9223372036854775808", 64, 0, "parsing \"9223372036854775808\": value out of range"},
      {"-9223372036854775809", 64, 0, "parsing \"-9223372036854775809\": value out of range"},
      {"99999999999999999999999", 64, 0, "parsing \"99999999999999999999999\": value out of range"},
      {"2147483648", 32, 0, "parsing \"2147483648\": value out of range"},
      {"", 64, 0, "parsing \"\": invalid syntax"},
      {"-", 64, 0, "parsing \"-\": invalid syntax"},
      {"abc", 64, 0, "parsing \"abc\": invalid syntax"},
      {"1_000", 64, 0, "parsing \"1_000\": invalid syntax"},
      {"0x", 64, 0, "parsing \"0x\": invalid syntax"},
      {"08", 64, 0, "parsing \"08\": invalid syntax"},
      {"0b2", 64, 0, "parsing \"0b2\": invalid syntax"},
      {"0x__1", 64, 0, "parsing \"0x__1\": invalid syntax"},
      {"0x1_", 64, 0, "parsing \"0x1_\": invalid syntax"},
      {" 1", 64, 0, "parsing \" 1\": invalid syntax"},
      {"1.5", 64, 0, "parsing \"1.5\": invalid syntax"},
      {"--1", 64, 0, "parsing \"--1\": invalid syntax"},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseInt(c.text, c.bits);
    if (c.error.empty()) {
      ASSERT_THAT(got, IsOk());
      EXPECT_EQ(*got, c.want);
    } else {
      EXPECT_THAT(got, IsErrorWithMessage(std::string(c.error)));
    }
  }
}

TEST(ParseUintTest, Table) {
  EXPECT_EQ(*ParseUint("18446744073709551615"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(*ParseUint("0x10"), 16u);
  EXPECT_EQ(*ParseUint("4294967295", 32), 4294967295u);
  EXPECT_THAT(ParseUint("4294967296", 32),
              IsErrorWithMessage("parsing \"4294967296\": value out of range"));
  EXPECT_THAT(ParseUint("18446744073709551616"),
              IsErrorWithMessage("parsing \"18446744073709551616\": value out of range"));
  // A sign is not part of an unsigned number, not even "+".
  EXPECT_THAT(ParseUint("-1"), IsErrorWithMessage("parsing \"-1\": invalid syntax"));
  EXPECT_THAT(ParseUint("+1"), IsErrorWithMessage("parsing \"+1\": invalid syntax"));
  EXPECT_THAT(ParseUint("ten"), IsErrorWithMessage("parsing \"ten\": invalid syntax"));
}

TEST(ParseFloatTest, Table) {
  EXPECT_EQ(*ParseFloat("1.5"), 1.5);
  EXPECT_EQ(*ParseFloat("-2e3"), -2000);
  EXPECT_EQ(*ParseFloat("+.5"), 0.5);
  EXPECT_EQ(*ParseFloat("5."), 5);
  EXPECT_EQ(*ParseFloat("0x1p-2"), 0.25);
  EXPECT_TRUE(std::isinf(*ParseFloat("-Inf")));
  EXPECT_TRUE(std::isinf(*ParseFloat("infinity")));
  EXPECT_TRUE(std::isnan(*ParseFloat("NaN")));
  EXPECT_EQ(*ParseFloat("0.1", 32), static_cast<double>(0.1f));
  EXPECT_THAT(ParseFloat("1e400"), IsErrorWithMessage("parsing \"1e400\": value out of range"));
  EXPECT_THAT(ParseFloat("1e40", 32), IsErrorWithMessage("parsing \"1e40\": value out of range"));
  for (std::string_view bad : {"", "-", "x", "1.5x", " 1", "--1", "0x1", "1_0", "nan(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_THAT(ParseFloat(bad), IsErrorWithMessage("parsing " + std::string("\"") +
                                                    std::string(bad) + "\": invalid syntax"));
  }
}

TEST(ParseBoolTest, Words) {
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    EXPECT_EQ(*ParseBool(yes), true) << yes;
  }
  for (std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    EXPECT_EQ(*ParseBool(no), false) << no;
  }
  for (std::string_view bad : {"", "yes", "tRUE", " true", "2"}) {
    EXPECT_THAT(ParseBool(bad), IsErrorWithMessage(::testing::HasSubstr("invalid syntax"))) << bad;
  }
}

}  // namespace
}  // namespace quorix::cli::flags
