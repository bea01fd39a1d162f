// describe's flags as the command binds them and the ID it resolves from the flag and the
// argument, without a run.
#include "cli/commands/de8v/describe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::de8v {
namespace {

using ::testing::HasSubstr;

TEST(DescribeOptionsTest, TheIdAndTheLineLimitAsGiven) {
  struct Case {
    std::vector<std::string> argv;
    std::string id;
    int64_t max_message_size;
  };
  for (const Case& c : std::vector<Case>{
           {{"mk8scluster-e00a"}, "mk8scluster-e00a", 5},
           {{"--id", "mk8scluster-e00a"}, "mk8scluster-e00a", 5},
           {{"--id=mk8scluster-e00a", "mk8scluster-e00a"}, "mk8scluster-e00a", 5},
           {{"mk8snodegroup-e00b", "--max-message-size", "0"}, "mk8snodegroup-e00b", 0},
           // A negative limit is the run's to refuse, after the call.
           {{"--max-message-size=-1", "x"}, "x", -1},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseDescribeOptions(c.argv);
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->id, c.id);
    EXPECT_EQ(options->max_message_size, c.max_message_size);
    EXPECT_FALSE(options->color);
  }
}

TEST(DescribeOptionsTest, BadCommandLinesFailWithTheirErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "--id must be specified"},
           {{"--id", "a", "b"}, "--id and positional argument must match"},
           {{"a", "--max-message-size", "five"}, "invalid argument \"five\""},
           {{"a", "--color"}, "unknown flag: --color"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseDescribeOptions(c.argv);
    ASSERT_FALSE(options);
    EXPECT_THAT(options.error().Message(), HasSubstr(c.message));
  }
}

TEST(DescribeOptionsTest, TheFlagsInTheirOrderWithTheGivenHelp) {
  flags::FlagSet fs("describe");
  DescribeOptions options;
  AddDescribeFlags(fs, options, "Cluster id");
  std::vector<std::string> names;
  fs.VisitAll([&](const flags::Flag& f) { names.emplace_back(f.Name()); });
  EXPECT_THAT(names, ::testing::ElementsAre("id", "max-message-size"));
  EXPECT_EQ(fs.Lookup("id")->Usage(), "Cluster id");
}

}  // namespace
}  // namespace quorix::cli::de8v
