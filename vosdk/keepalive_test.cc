#include "vosdk/keepalive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "base/testing/error_matchers.h"

namespace vosdk {
namespace {

using namespace std::chrono_literals;
using quorix::IsErrorWithMessage;

quorix::Environment Env(quorix::Environment::Vars vars) {
  return quorix::Environment::Of(std::move(vars));
}

TEST(KeepaliveFromEnvTest, DefaultsWhenUnsetOrBlank) {
  for (const auto& env : {Env({}), Env({{kKeepaliveTimeEnv, "  "},
                                        {kKeepaliveTimeoutEnv, ""},
                                        {kKeepalivePermitWithoutStreamEnv, "\t"}})}) {
    auto k = KeepaliveFromEnv(env);
    ASSERT_TRUE(k) << k.error().Message();
    EXPECT_EQ(k->time, 20s);
    EXPECT_EQ(k->timeout, 10s);
    EXPECT_TRUE(k->permit_without_stream);
    EXPECT_TRUE(k->enabled());
  }
}

TEST(KeepaliveFromEnvTest, ReadsTrimmedValues) {
  auto k = KeepaliveFromEnv(Env({{kKeepaliveTimeEnv, " 1m30s "},
                                 {kKeepaliveTimeoutEnv, "1.5s"},
                                 {kKeepalivePermitWithoutStreamEnv, " F "}}));
  ASSERT_TRUE(k) << k.error().Message();
  EXPECT_EQ(k->time, 90s);
  EXPECT_EQ(k->timeout, 1500ms);
  EXPECT_FALSE(k->permit_without_stream);
}

TEST(KeepaliveFromEnvTest, ZeroTimeTurnsKeepaliveOffAndThenAZeroTimeoutIsFine) {
  auto k = KeepaliveFromEnv(Env({{kKeepaliveTimeEnv, "0"}, {kKeepaliveTimeoutEnv, "0"}}));
  ASSERT_TRUE(k) << k.error().Message();
  EXPECT_FALSE(k->enabled());
}

TEST(KeepaliveFromEnvTest, ReportsTheFirstFailureInOrder) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* error;
  };
  const Case cases[] = {
      {{{kKeepaliveTimeoutEnv, "0"}},
       "QUORIX_GRPC_KEEPALIVE_TIMEOUT must be positive when keepalive is enabled"},
      {{{kKeepaliveTimeEnv, "-5s"}}, "QUORIX_GRPC_KEEPALIVE_TIME must not be negative"},
      {{{kKeepaliveTimeEnv, "abc"}, {kKeepaliveTimeoutEnv, "-1s"}},
       R"(parse QUORIX_GRPC_KEEPALIVE_TIME: invalid duration "abc")"},
      {{{kKeepaliveTimeoutEnv, "-1s"}, {kKeepalivePermitWithoutStreamEnv, "maybe"}},
       "QUORIX_GRPC_KEEPALIVE_TIMEOUT must not be negative"},
      {{{kKeepaliveTimeEnv, "10"}},
       R"(parse QUORIX_GRPC_KEEPALIVE_TIME: missing unit in duration "10")"},
      {{{kKeepaliveTimeoutEnv, "3d"}},
       R"(parse QUORIX_GRPC_KEEPALIVE_TIMEOUT: unknown unit "d" in duration "3d")"},
      {{{kKeepalivePermitWithoutStreamEnv, "yes"}},
       R"(parse QUORIX_GRPC_KEEPALIVE_PERMIT_WITHOUT_STREAM: invalid boolean "yes")"},
      {{{kKeepaliveTimeoutEnv, "0"}, {kKeepalivePermitWithoutStreamEnv, "yes"}},
       R"(parse QUORIX_GRPC_KEEPALIVE_PERMIT_WITHOUT_STREAM: invalid boolean "yes")"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(KeepaliveFromEnv(Env({c.env.begin(), c.env.end()})), IsErrorWithMessage(c.error))
        << c.error;
  }
}

TEST(ParseDurationTest, AcceptsTheUnitsAndSigns) {
  struct Case {
    const char* text;
    std::chrono::nanoseconds want;
  };
  const Case cases[] = {
      {"0", 0ns},
      {"1ns", 1ns},
      {"2us", 2us},
      {"3\xc2\xb5s", 3us},
      {"4ms", 4ms},
      {"5s", 5s},
      {"6m", 6min},
      {"7h", 7h},
      {"1h2m3s", 3723s},
      {"+1s", 1s},
      {"-1.5s", -1500ms},
      {".5s", 500ms},
      {"1.s", 1s},
      {"0.000000001s", 1ns},
      {"2562047h", 2562047h},
  };
  for (const Case& c : cases) {
    auto d = ParseDuration(c.text);
    ASSERT_TRUE(d) << c.text << ": " << d.error().Message();
    EXPECT_EQ(*d, c.want) << c.text;
  }
}

TEST(ParseDurationTest, RefusesMalformedText) {
  for (const char* text :
       {"", "-", "s", ".s", "1..5s", "99999999999999999999s", "2562048h", "1s-2s", "- 1s"}) {
    EXPECT_FALSE(ParseDuration(text)) << text;
  }
  EXPECT_THAT(ParseDuration("1"), IsErrorWithMessage(R"(missing unit in duration "1")"));
  EXPECT_THAT(ParseDuration("1sx"), IsErrorWithMessage(R"(unknown unit "sx" in duration "1sx")"));
}

// Where the environment's durations differ from the flags' (cli/flags/duration_parse.h).
TEST(ParseDurationTest, KeepsTheEnvironmentsEdgeCases) {
  const struct {
    const char* text;
    std::chrono::nanoseconds want;
  } accepted[] = {
      {"9223372036854775807ns", std::chrono::nanoseconds::max()},
      {"-9223372036854775807ns", -std::chrono::nanoseconds::max()},
      {"0.999999999999999999s", 1s},  // the fraction in binary floating point
      {"0.999999999999999999ns", 1ns},
      {"0.333333333333333333h", 1199999999999ns},
  };
  for (const auto& c : accepted) {
    auto d = ParseDuration(c.text);
    ASSERT_TRUE(d) << c.text << ": " << d.error().Message();
    EXPECT_EQ(*d, c.want) << c.text;
  }
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"-0", R"(missing unit in duration "-0")"},  // only a bare "0" needs no unit
      {"+0", R"(missing unit in duration "+0")"},
      {"-9223372036854775808ns", R"(invalid duration "-9223372036854775808ns")"},
      {"99999999999999999999x", R"(invalid duration "99999999999999999999x")"},  // before the unit
      {"99999999999999999999", R"(invalid duration "99999999999999999999")"},
      {"1.5.5s", R"(missing unit in duration "1.5.5s")"},
      {" 1s", R"(invalid duration " 1s")"},
  };
  for (const auto& c : refused) {
    EXPECT_THAT(ParseDuration(c.text), IsErrorWithMessage(c.error)) << c.text;
  }
}

TEST(ParseBoolTest, KnowsTheTwelveSpellings) {
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_TRUE(*ParseBool(t)) << t;
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"}) EXPECT_FALSE(*ParseBool(f)) << f;
  for (const char* bad : {"", "tRUE", "yes", "2"}) EXPECT_FALSE(ParseBool(bad)) << bad;
}

}  // namespace
}  // namespace vosdk
