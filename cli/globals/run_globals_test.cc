#include "cli/globals/run_globals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "base/error_matchers.h"

namespace quorix::cli {
namespace {

// A root with one child `run` whose run takes the flags and chooses a profile.
struct Tree {
  Command root{"quorix"};
  std::optional<GlobalOptions> got;

  Tree() {
    auto child = std::make_unique<Command>("run");
    child->SetRun(RunWithGlobals([this](Command& c, Args, const GlobalOptions& globals) {
      SelectProfile(c.GetContext(), "chosen");
      got = globals;
      return Ok();
    }));
    root.AddCommand(std::move(child));
    root.SetArgs({"run"});
  }
};

// The record is read when the run starts, so what the command line set by then is seen;
// the run's copy is its own, and only SelectProfile reaches the record.
TEST(RunWithGlobalsTest, TheRunGetsTheFlagsOfTheRecordItsContextCarries) {
  GlobalOptions record;
  record.profile = "given";
  record.retries = 7;
  Tree tree;
  ASSERT_THAT(tree.root.ExecuteContext(WithGlobals(Context(), &record)), IsOk());
  ASSERT_TRUE(tree.got.has_value());
  EXPECT_EQ(tree.got->profile, "given");
  EXPECT_EQ(tree.got->retries, 7u);
  EXPECT_EQ(record.profile, "chosen");
}

TEST(RunWithGlobalsTest, WithoutARecordTheRunGetsTheDefaults) {
  Tree tree;
  ASSERT_THAT(tree.root.ExecuteContext(Context()), IsOk());
  ASSERT_TRUE(tree.got.has_value());
  EXPECT_EQ(tree.got->profile, "");
  EXPECT_EQ(tree.got->retries, 3u);
  EXPECT_EQ(GlobalsOf(Context()).profile, "") << "choosing a profile reached nothing";
}

}  // namespace
}  // namespace quorix::cli
