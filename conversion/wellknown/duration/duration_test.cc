#include "conversion/wellknown/duration/duration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/testing/error_matchers.h"

namespace conversion::duration {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

struct OkCase {
  std::string text;
  std::int64_t seconds;
  std::int32_t nanos;
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseDurationOkTest : public testing::TestWithParam<OkCase> {};

TEST_P(ParseDurationOkTest, Reads) {
  const OkCase& c = GetParam();
  auto d = ParseDuration(c.text);
  ASSERT_THAT(d, IsOk());
  EXPECT_EQ(d->seconds(), c.seconds);
  EXPECT_EQ(d->nanos(), c.nanos);
}

INSTANTIATE_TEST_SUITE_P(
    Duration, ParseDurationOkTest,
    testing::Values(OkCase{"", 0, 0}, OkCase{"0", 0, 0}, OkCase{"+0", 0, 0}, OkCase{"-0", 0, 0},
                    OkCase{"0s", 0, 0}, OkCase{"7d", 604'800, 0}, OkCase{"1d12h30m", 131'400, 0},
                    OkCase{"1.5h", 5'400, 0}, OkCase{"100ms", 0, 100'000'000},
                    OkCase{"-1.5s", -1, -500'000'000}, OkCase{"+1.5s", 1, 500'000'000},
                    OkCase{"0.5ns", 0, 0}, OkCase{"-0.5ns", 0, 0}, OkCase{"1.9ns", 0, 1},
                    OkCase{"1ns", 0, 1}, OkCase{"1us", 0, 1'000}, OkCase{"1\u00b5s", 0, 1'000},
                    OkCase{"1\u03bcs", 0, 1'000}, OkCase{"1ms", 0, 1'000'000}, OkCase{"1m", 60, 0},
                    OkCase{"1h", 3'600, 0},
                    // Units in any order, repeated, adding up.
                    OkCase{"30m1h", 5'400, 0}, OkCase{"1s1s", 2, 0},
                    OkCase{"1h1m1s1ms1us1ns", 3'661, 1'001'001},
                    // A point with no digits after it is skipped; one with none before it is fine.
                    OkCase{"1.s", 1, 0}, OkCase{".5s", 0, 500'000'000}, OkCase{"000001s", 1, 0},
                    // Decimal fractions that binary floating point cannot hold come out exact.
                    OkCase{"0.1s", 0, 100'000'000}, OkCase{"1.23456789s", 1, 234'567'890},
                    OkCase{"0.3s0.3s0.3s", 0, 900'000'000}, OkCase{"1.000000001s", 1, 1},
                    // 29 nines sit farther from 1 than half a 99-bit step: the fraction survives.
                    OkCase{"0.99999999999999999999999999999s", 0, 999'999'999},
                    // 33 nines sit closer than half a step, so the number rounds up to exactly 1.
                    OkCase{"0.999999999999999999999999999999999s", 1, 0},
                    // Far beyond 64 bits of nanoseconds, still exact.
                    OkCase{"9223372036854775807s", 9'223'372'036'854'775'807, 0},
                    OkCase{"-9223372036854775807s", -9'223'372'036'854'775'807, 0},
                    OkCase{"9223372036854775806s999999999ns", 9'223'372'036'854'775'806,
                           999'999'999},
                    OkCase{"106751991167300d", 9'223'372'036'854'720'000, 0},
                    OkCase{"2562047788015215h30m7s", 9'223'372'036'854'775'807, 0}));

struct FailCase {
  std::string text;
  std::string message;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseDurationFailTest : public testing::TestWithParam<FailCase> {};

TEST_P(ParseDurationFailTest, Fails) {
  EXPECT_THAT(ParseDuration(GetParam().text), IsErrorWithMessage(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Duration, ParseDurationFailTest,
    testing::Values(
        FailCase{"-", "empty duration with sign"}, FailCase{"+", "empty duration with sign"},
        FailCase{".", "duration part should have at least one digit \".\""},
        FailCase{"-.s", "duration part should have at least one digit \".s\""},
        FailCase{"1s.", "duration part should have at least one digit \".\""},
        FailCase{" 1s", "duration part should start with digit or point \" 1s\""},
        FailCase{"s", "duration part should start with digit or point \"s\""},
        FailCase{"-x1s", "duration part should start with digit or point \"x1s\""},
        FailCase{"--1s", "duration part should start with digit or point \"-1s\""},
        FailCase{"1", "missing unit in duration \"1\""},
        FailCase{"00", "missing unit in duration \"00\""},
        FailCase{"-00", "missing unit in duration \"-00\""},
        FailCase{"1s2", "missing unit in duration \"1s2\""},
        FailCase{"1.5.5s", "missing unit in duration \"1.5.5s\""},
        FailCase{"1x", "unknown unit \"x\" in duration \"1x\""},
        FailCase{"-1x", "unknown unit \"x\" in duration \"-1x\""},
        FailCase{"1s ", "unknown unit \"s \" in duration \"1s \""},
        FailCase{"1 s", "unknown unit \" s\" in duration \"1 s\""},
        FailCase{"1S", "unknown unit \"S\" in duration \"1S\""},
        FailCase{"1sec", "unknown unit \"sec\" in duration \"1sec\""},
        FailCase{"1s\n", "unknown unit \"s\\n\" in duration \"1s\\n\""},
        FailCase{"1\xff", "unknown unit \"\\xff\" in duration \"1\\xff\""},
        FailCase{"9223372036854775808s", "overflow in duration \"9223372036854775808s\""},
        FailCase{"-9223372036854775808s", "overflow in duration \"-9223372036854775808s\""},
        FailCase{"9223372036854775807s1s", "overflow in duration \"9223372036854775807s1s\""},
        FailCase{"1" + std::string(400, '0') + "d",
                 "overflow in duration \"1" + std::string(400, '0') + "d\""}));

}  // namespace
}  // namespace conversion::duration
