// The run, the help written before it and the completion reach the same command for the
// same line: all three resolve through Resolve (walk.h), the completion through its rewrite
// too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/execute.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/aliasing/completion_args.h"

namespace quorix::cli::aliasing {
namespace {

using testing_tree::Captured;
using V = std::vector<std::string>;

// root compute {instance {get (--name), list}, vm → instance, disk {get}, old (deprecated)
// {leaf}, broken → nowhere}, instance fetch → get. Runs and help record the path of the
// command they are for.
struct LinesTree {
  LinesTree() : tree(std::make_unique<Command>("root")) {
    Command& root = *tree.root;
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetHelpFunc(
        [this](Command& c, Args, std::ostream&) { reached.push_back(c.CommandPath()); });
    Command& compute = root.AddCommand(std::make_unique<Command>("compute"));
    Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
    Command& get = instance.AddCommand(Leaf("get [id]"));
    get.AddFlagsBuilder([this](Command& c) { c.Flags().StringVar(&name, "name", "", "Name."); });
    instance.AddCommand(Leaf("list"));
    compute.AddCommand(NewAlias(instance, "vm"));
    instance.AddCommand(NewAlias(get, "fetch"));
    compute.AddCommand(std::make_unique<Command>("disk")).AddCommand(Leaf("get"));
    Command& old = compute.AddCommand(std::make_unique<Command>("old"));
    old.SetDeprecated("use disk");
    old.AddCommand(Leaf("leaf"));
    auto broken = std::make_unique<Command>("broken");
    GiveAliasSteps(*broken);
    broken->SetAnnotation(kAliasOf, "compute nope");
    compute.AddCommand(std::move(broken));
  }

  std::unique_ptr<Command> Leaf(Text use) {
    auto cmd = std::make_unique<Command>(std::move(use));
    cmd->SetRun([this](CommandRun& c, Args) -> Status {
      reached.push_back(c.CommandPath());
      return Ok();
    });
    return cmd;
  }

  Captured tree;
  std::string name;
  std::vector<std::string> reached;
};

// The command a run of `line` executes, or shows help for, or fails at.
std::string RunReaches(const V& line) {
  LinesTree t;
  ExecuteResult r = t.tree.Run(line);
  if (!t.reached.empty()) return t.reached.back();
  return r.command != nullptr ? r.command->CommandPath() : "";
}

// The command whose help the stored help would write for `line` (it declines the lines
// whose flags say so).
ResolvedLine StoredHelpResolves(LinesTree& t, const V& line) { return Resolve(*t.tree.root, line); }

// The command a completion request after `line` completes for.
std::string CompletionReaches(const V& line) {
  LinesTree t;
  V request{std::string(kShellCompRequestCmd)};
  request.insert(request.end(), line.begin(), line.end());
  request.emplace_back("");
  const V words = RewriteCompletionArgs(*t.tree.root, request).value_or(request);
  CompletionResult r = GetCompletions(*t.tree.root, std::span(words).subspan(1));
  return r.command != nullptr ? r.command->CommandPath() : "";
}

TEST(ResolveLinesTest, RunStoredHelpAndCompletionReachTheSameCommand) {
  const struct {
    V line;
    std::string command;
    bool through_alias = false, deprecated = false, broken_alias = false;
    size_t left = 0;  // words left for the command
  } cases[] = {
      {{"compute", "disk", "get"}, "root compute disk get"},
      {{"compute", "instance", "get", "id-1"}, "root compute instance get", false, false, false, 1},
      {{"compute", "vm", "get"}, "root compute instance get", true},
      {{"compute", "vm", "fetch"}, "root compute instance get", true},
      {{"compute", "old", "leaf"}, "root compute old leaf", false, true},
      {{"compute", "broken", "get"}, "root compute broken", false, false, true, 1},
      {{"compute", "nope"}, "root compute", false, false, false, 1},
      {{"nope"}, "root", false, false, false, 1},
      {{"compute", "--name", "x", "instance", "get"},
       "root compute instance get",
       false,
       false,
       false,
       2},
      {{"compute", "vm", "--name", "x", "fetch"},
       "root compute instance get",
       true,
       false,
       false,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    EXPECT_EQ(RunReaches(c.line), c.command);
    LinesTree t;
    const ResolvedLine stored = StoredHelpResolves(t, c.line);
    EXPECT_EQ(stored.command->CommandPath(), c.command);
    EXPECT_EQ(!stored.aliases.empty(), c.through_alias);
    EXPECT_EQ(stored.deprecated, c.deprecated);
    EXPECT_EQ(stored.broken_alias, c.broken_alias);
    EXPECT_EQ(stored.args.size(), c.left);
    EXPECT_EQ(CompletionReaches(c.line), c.command);
  }
}

// A line of words alone resolves without building a flag set: the help written before the
// run makes none.
TEST(ResolveLinesTest, WordsAloneBuildNoFlags) {
  LinesTree t;
  const ResolvedLine r = StoredHelpResolves(t, V{"compute", "vm", "fetch"});
  ASSERT_EQ(r.command->CommandPath(), "root compute instance get");
  EXPECT_FALSE(r.command->FlagsBuilt());
  EXPECT_FALSE(t.tree.root->FlagsBuilt());
}

}  // namespace
}  // namespace quorix::cli::aliasing
