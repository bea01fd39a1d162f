#include "cli/app/deps/run_with_deps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error_matchers.h"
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
    child->SetRun(RunWithDeps([this](Command&, Args a, const Deps& deps) -> Status {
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
  deps->globals.color = true;
  tree.root.SetArgs({"run", "a", "b"});
  ASSERT_THAT(tree.root.ExecuteContext(WithDeps(Context(), deps)), IsOk());
  EXPECT_EQ(tree.calls, 1);
  EXPECT_EQ(tree.got, deps.get());
  EXPECT_TRUE(tree.got->globals.color);
  EXPECT_THAT(tree.args, ElementsAre("a", "b"));
}

TEST(RunWithDepsTest, WithoutDependenciesTheRunIsNotCalled) {
  Tree tree;
  tree.root.SetArgs({"run"});
  tree.root.SetSilenceErrors(true);
  tree.root.SetSilenceUsage(true);
  Status s = tree.root.Execute();
  EXPECT_THAT(s, IsErrorWithMessage("no deps in context"));
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InternalError>());
  EXPECT_EQ(tree.calls, 0);
}

TEST(RunWithDepsTest, TheRunsErrorIsTheCommandsUnchanged) {
  Command cmd("run");
  cmd.SetRun(RunWithDeps([](Command&, Args, const Deps&) -> Status {
    return Fail(errors::NewInvalidArgumentError(Error("bad")));
  }));
  cmd.SetArgs({});
  cmd.SetSilenceErrors(true);
  cmd.SetSilenceUsage(true);
  Status s = cmd.ExecuteContext(WithDeps(Context(), std::make_shared<Deps>()));
  EXPECT_THAT(s, IsErrorWithMessage("bad"));
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
}

}  // namespace
}  // namespace quorix::cli
