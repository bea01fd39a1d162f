#include "cli/core/run_environment.h"

#include <gtest/gtest.h>

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli {
namespace {

TEST(RunEnvironmentTest, EveryCommandBelowTheRootFindsTheRootsVariables) {
  Command root("root");
  auto child = std::make_unique<Command>("child");
  Command* leaf = child.get();
  root.AddCommand(std::move(child));
  root.SetContext(WithEnvironment(Context(), Environment::Of({{"NO_COLOR", "1"}})));
  EXPECT_EQ(EnvironmentOf(leaf->TreeContext()).Value("NO_COLOR"), "1");
}

TEST(RunEnvironmentTest, AContextHandedNoEnvironmentReadsNoVariable) {
  // The process's own variables (PATH, HOME) are set here; a run handed none sees none.
  EXPECT_FALSE(EnvironmentOf(Context()).Has("PATH"));
  EXPECT_FALSE(EnvironmentOf(Context()).Has("HOME"));
}

TEST(RunEnvironmentTest, TheNearestEnvironmentWins) {
  const Context outer = WithEnvironment(Context(), Environment::Of({{"TERM", "xterm"}}));
  const Context inner = WithEnvironment(outer, Environment::Of({{"TERM", "dumb"}}));
  EXPECT_EQ(EnvironmentOf(inner).Value("TERM"), "dumb");
  EXPECT_EQ(EnvironmentOf(outer).Value("TERM"), "xterm");
}

}  // namespace
}  // namespace quorix::cli
