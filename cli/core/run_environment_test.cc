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

// A run handed the empty environment reads no variable, the process's own (PATH, HOME, set
// here) among them; one handed none at all is a fault of the program, which stops rather
// than read the empty one in its place.
TEST(RunEnvironmentTest, AContextHandedNoVariablesReadsNone) {
  const Context ctx = WithEnvironment(Context(), Environment());
  EXPECT_FALSE(EnvironmentOf(ctx).Has("PATH"));
  EXPECT_FALSE(EnvironmentOf(ctx).Has("HOME"));
}

TEST(RunEnvironmentDeathTest, AContextHandedNoEnvironmentStops) {
  EXPECT_DEATH(EnvironmentOf(Context()),
               "quorix: the run's environment is read from a context that carries none");
}

TEST(RunEnvironmentTest, TheNearestEnvironmentWins) {
  const Context outer = WithEnvironment(Context(), Environment::Of({{"TERM", "xterm"}}));
  const Context inner = WithEnvironment(outer, Environment::Of({{"TERM", "dumb"}}));
  EXPECT_EQ(EnvironmentOf(inner).Value("TERM"), "dumb");
  EXPECT_EQ(EnvironmentOf(outer).Value("TERM"), "xterm");
}

}  // namespace
}  // namespace quorix::cli
