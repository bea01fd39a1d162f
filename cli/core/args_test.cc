#include "cli/core/args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli {
namespace {

TEST(ArgsTest, StandardChecks) {
  Command root("quorix");
  Command& get = root.AddCommand(std::make_unique<Command>("get"));
  get.SetValidArgs({"yaml\tYAML output", "json"});
  const std::vector<std::string> none, one = {"a"}, two = {"a", "b"}, three = {"a", "b", "c"};
  const struct {
    PositionalArgs check;
    const std::vector<std::string>& args;
    std::string_view error;  // empty: accepted
  } cases[] = {
      {NoArgs, none, ""},
      {NoArgs, one, "unknown command \"a\" for \"quorix get\""},
      {ArbitraryArgs, three, ""},
      {ExactArgs(1), one, ""},
      {ExactArgs(1), two, "accepts 1 arg(s), received 2"},
      {ExactArgs(2), none, "accepts 2 arg(s), received 0"},
      {MaximumNArgs(1), one, ""},
      {MaximumNArgs(1), two, "accepts at most 1 arg(s), received 2"},
      {MinimumNArgs(2), two, ""},
      {MinimumNArgs(2), one, "requires at least 2 arg(s), only received 1"},
      {RangeArgs(1, 2), two, ""},
      {RangeArgs(1, 2), none, "accepts between 1 and 2 arg(s), received 0"},
      {RangeArgs(1, 2), three, "accepts between 1 and 2 arg(s), received 3"},
      {MatchAll({ExactArgs(1), OnlyValidArgs}), one, "invalid argument \"a\" for \"quorix get\""},
      {MatchAll({MaximumNArgs(1), OnlyValidArgs}), three, "accepts at most 1 arg(s), received 3"},
  };
  for (const auto& c : cases) {
    Status s = c.check(get, c.args);
    if (c.error.empty()) {
      EXPECT_THAT(s, IsOk());
    } else {
      EXPECT_THAT(s, IsErrorWithMessage(std::string(c.error)));
    }
  }
  // Valid arguments carry descriptions after a tab; only the part before it counts.
  EXPECT_THAT(OnlyValidArgs(get, std::vector<std::string>{"yaml", "json"}), IsOk());
  Command plain("plain");
  EXPECT_THAT(OnlyValidArgs(plain, three), IsOk());
}

// What help asks before it names an ID argument: the check's answer to one word, or the
// answer set in its place (a command table's check is a stand-in that cannot give one).
TEST(ArgsTest, TakesAWordAsksTheCheckUnlessTold) {
  const struct {
    const char* what;
    PositionalArgs check;
    bool takes;
  } cases[] = {
      {"no check", nullptr, true},
      {"none", NoArgs, false},
      {"at most one", MaximumNArgs(1), true},
      {"exactly two", ExactArgs(2), false},
      {"any", ArbitraryArgs, true},
  };
  for (const auto& c : cases) {
    Command cmd("get");
    cmd.SetArgsValidator(c.check);
    EXPECT_EQ(cmd.TakesAWord(), c.takes) << c.what;
    cmd.SetArgsValidator([](const Command&, Args) -> Status { return Fail(Error("not asked")); });
    cmd.SetTakesAWord(c.takes);
    EXPECT_EQ(cmd.TakesAWord(), c.takes) << c.what;
  }
}

}  // namespace
}  // namespace quorix::cli
