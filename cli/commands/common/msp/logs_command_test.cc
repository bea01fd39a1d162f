// The flags of `logs <id>` as the command binds them, without a run.
#include "cli/commands/common/msp/logs_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::msp {
namespace {

using ::testing::HasSubstr;

TEST(LogsFlagsTest, EachFlagLandsInItsField) {
  struct Case {
    std::vector<std::string> argv;
    int limit;
    std::string since, until;
    bool follow, timestamps;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 100, "", "", false, false},
           {{"--tail", "5"}, 5, "", "", false, false},
           {{"--since=30m", "--until", "2024-01-01"}, 100, "30m", "2024-01-01", false, false},
           {{"--follow", "--timestamps"}, 100, "", "", true, true},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("logs");
    LogsImpl reading;
    AddLogsFlags(fs, reading);
    ASSERT_THAT(fs.Parse(c.argv), IsOk());
    EXPECT_EQ(reading.limit, c.limit);
    EXPECT_EQ(reading.start_raw, c.since);
    EXPECT_EQ(reading.end_raw, c.until);
    EXPECT_EQ(reading.follow, c.follow);
    EXPECT_EQ(reading.print_timestamp, c.timestamps);
  }
}

TEST(LogsFlagsTest, BadValuesFailTheParse) {
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--tail", "ten"}, "invalid argument \"ten\" for \"--tail\" flag"},
           {{"--follow=later"}, "invalid argument \"later\" for \"--follow\" flag"},
           {{"--since"}, "flag needs an argument: --since"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("logs");
    LogsImpl reading;
    AddLogsFlags(fs, reading);
    Status s = fs.Parse(c.argv);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().Message(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorix::cli::msp
