#include "cli/app/deps/run_with_deps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/root_context.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;

// A root with one child `run` whose run records what the adapter gave it.
struct Tree {
  Command root{"quorix"};
  Command* run = nullptr;
  int calls = 0;
  const Deps* got = nullptr;
  std::vector<std::string> args;

  Tree() {
    auto child = std::make_unique<Command>("run");
    child->SetRun(RunWithDeps([this](CommandRun&, Args a, const Deps& deps) -> Status {
      ++calls;
      got = &deps;
      args.assign(a.begin(), a.end());
      return Ok();
    }));
    run = &root.AddCommand(std::move(child));
  }
};

TEST(RunWithDepsTest, TheRunGetsTheDependenciesOfItsContextAndItsArguments) {
  Tree tree;
  auto deps = std::make_shared<Deps>();
  deps->globals.insecure = true;
  tree.root.SetArgs({"run", "a", "b"});
  ASSERT_THAT(ExecuteContext(tree.root, WithDeps(Context(), deps)), IsOk());
  EXPECT_EQ(tree.calls, 1);
  EXPECT_EQ(tree.got, deps.get());
  EXPECT_TRUE(tree.got->globals.insecure);
  EXPECT_THAT(tree.args, ElementsAre("a", "b"));
}

TEST(RunWithDepsTest, WithoutDependenciesTheRunIsNotCalled) {
  Tree tree;
  tree.root.SetArgs({"run"});
  tree.root.SetSilenceErrors(true);
  tree.root.SetSilenceUsage(true);
  Status s = Execute(tree.root);
  EXPECT_THAT(s, IsErrorWithMessage("no deps in context"));
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InternalError>());
  EXPECT_EQ(tree.calls, 0);
}

TEST(RunWithDepsTest, TheRunsErrorIsTheCommandsUnchanged) {
  Command cmd("run");
  cmd.SetRun(RunWithDeps([](CommandRun&, Args, const Deps&) -> Status {
    return Fail(errors::NewInvalidArgumentError(Error("bad")));
  }));
  cmd.SetArgs({});
  cmd.SetSilenceErrors(true);
  cmd.SetSilenceUsage(true);
  Status s = ExecuteContext(cmd, WithDeps(Context(), std::make_shared<Deps>()));
  EXPECT_THAT(s, IsErrorWithMessage("bad"));
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
}

// A root with one child `run` that runs without the default hooks: its run takes the
// flags and chooses a profile.
struct GlobalsTree {
  Command root{"quorix"};
  std::optional<GlobalOptions> got;
  bool had_writer = false;

  GlobalsTree() {
    auto child = std::make_unique<Command>("run");
    child->SetRun(RunWithDeps(
        [this](CommandRun& c, Args, const Deps& deps) {
          SelectProfile(c, "chosen");
          got = deps.globals;
          had_writer = deps.writer == &c.ErrOrStderr();
          EXPECT_EQ(deps.sdk, nullptr);
          EXPECT_EQ(deps.config, nullptr);
          return Ok();
        },
        DepsNeed::kGlobalsOnly));
    root.AddCommand(std::move(child));
    root.SetArgs({"run"});
  }
};

// The record is read when the run starts, so what the command line set by then is seen;
// the run's copy is its own, and the profile the run chose is its own too: handed back with
// the run's context, the record left as the command line set it.
TEST(RunWithDepsTest, GlobalsOnlyTheRunGetsTheFlagsOfTheRecordItsContextCarries) {
  GlobalOptions record;
  record.profile = "given";
  record.retries = 7;
  GlobalsTree tree;
  const ExecuteResult run =
      ExecuteContextC(tree.root, WithGlobals(testing_tree::RootContext(), &record));
  ASSERT_THAT(run.status, IsOk());
  ASSERT_TRUE(tree.got.has_value());
  EXPECT_EQ(tree.got->profile, "given");
  EXPECT_EQ(tree.got->retries, 7u);
  EXPECT_TRUE(tree.had_writer);
  EXPECT_EQ(record.profile, "given");
  ASSERT_NE(SelectedProfileOf(run.context), nullptr);
  EXPECT_EQ(*SelectedProfileOf(run.context), "chosen");
  EXPECT_EQ(SelectedProfileOf(tree.root.TreeContext()), nullptr) << "the tree keeps no choice";
}

// A run's context always carries the global flags' record (every root is made with one):
// a run of one that carries none stops, where defaults would answer for flags never parsed.
TEST(RunWithDepsDeathTest, GlobalsOnlyWithoutARecordTheRunStops) {
  GlobalsTree tree;
  EXPECT_DEATH((void)ExecuteContextC(tree.root, testing_tree::RootContext()),
               "the global flags are read from a context that carries none");
  EXPECT_FALSE(tree.got.has_value());
}

// Dependencies the context carries are not what a run without the default hooks gets.
TEST(RunWithDepsTest, GlobalsOnlyIgnoresTheDependenciesOfTheContext) {
  GlobalsTree tree;
  auto deps = std::make_shared<Deps>();
  deps->globals.profile = "of-the-deps";
  GlobalOptions record;
  ASSERT_THAT(
      ExecuteContext(tree.root, WithDeps(WithGlobals(testing_tree::RootContext(), &record), deps)),
      IsOk());
  ASSERT_TRUE(tree.got.has_value());
  EXPECT_EQ(tree.got->profile, "");
}

}  // namespace
}  // namespace quorix::cli
