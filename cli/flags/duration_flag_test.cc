#include "cli/flags/duration_flag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::flags {
namespace {

TEST(DurationFlagTest, FillsTheMessage) {
  const struct {
    std::string_view text;
    int64_t seconds;
    int32_t nanos;
    std::string_view printed;
  } cases[] = {
      {"1h30m", 5400, 0, "1h30m0s"},
      {"-1.5s", -1, -500'000'000, "-1.5s"},
      {"0", 0, 0, "0s"},
      {"300ms", 0, 300'000'000, "300ms"},
      {"20s", 20, 0, "20s"},
      {"1m", 60, 0, "1m0s"},
      {"1h2m3.5s", 3723, 500'000'000, "1h2m3.5s"},
      {"500ns", 0, 500, "500ns"},
      {"1.5ms", 0, 1'500'000, "1.5ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DurationFlag flag;
    ASSERT_THAT(flag.Set(c.text), IsOk());
    ASSERT_NE(flag.Value(), nullptr);
    EXPECT_EQ(flag.Value()->seconds(), c.seconds);
    EXPECT_EQ(flag.Value()->nanos(), c.nanos);
    EXPECT_EQ(flag.String(), c.printed);
  }
}

TEST(DurationFlagTest, UnsetAndRejected) {
  DurationFlag flag;
  EXPECT_EQ(flag.Type(), "duration");
  EXPECT_EQ(flag.Value(), nullptr);
  EXPECT_EQ(flag.String(), "");
  EXPECT_THAT(flag.Set("90"), IsErrorWithMessage("missing unit in duration \"90\""));
  EXPECT_EQ(flag.Value(), nullptr);
  ASSERT_THAT(flag.Set("2s"), IsOk());
  const google::protobuf::Duration* before = flag.Value();
  EXPECT_THAT(flag.Set("7d"), IsErrorWithMessage("unknown unit \"d\" in duration \"7d\""));
  EXPECT_EQ(flag.Value(), before);  // the previous value stays
  EXPECT_EQ(flag.String(), "2s");
}

}  // namespace
}  // namespace quorix::cli::flags
