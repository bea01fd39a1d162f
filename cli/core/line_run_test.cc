#include "cli/core/line_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/core/execute.h"
#include "cli/core/resolved_line.h"
#include "cli/core/typed_path.h"

namespace quorix::cli {
namespace {

const ContextKey<std::string> kRunKey;

// What the command reads: its run's context while one is in progress, else (the tree's
// context, which no run changes) nothing of a run.
std::string RunValueIn(const Command& cmd) {
  const std::string* v =
      (RunOf(cmd) != nullptr ? cmd.GetContext() : cmd.TreeContext()).Value(kRunKey);
  return v != nullptr ? *v : "";
}

// What a step of a run reads: its run's context.
std::string RunValueIn(const CommandRun& run) {
  const std::string* v = run.GetContext().Value(kRunKey);
  return v != nullptr ? *v : "";
}

// A root with a child `get` (alias `g`) and its own context.
struct RunTree {
  Command root{"quorix"};
  Command* get = nullptr;
  RunTree() {
    get = &root.AddCommand(std::make_unique<Command>("get"));
    get->SetAliases({"g"});
    root.SetContext(Context().WithValue(kRunKey, std::string("made")));
  }
};

// A run's context is read by its command alone, for as long as the run lasts, and nests:
// the innermost run of a command is the one read, and ending it makes the outer one read
// again. Nothing of a run stays on the tree.
TEST(LineRunTest, TheCommandReadsItsRunsContextWhileTheRunLasts) {
  RunTree t;
  EXPECT_EQ(RunValueIn(*t.get), "made") << "the ancestor's context when no run is in progress";
  {
    LineRun outer(*t.get, Context().WithValue(kRunKey, std::string("outer")));
    EXPECT_EQ(RunValueIn(*t.get), "outer");
    EXPECT_EQ(RunValueIn(t.root), "made") << "other commands read their own";
    EXPECT_EQ(RunOf(*t.get), &outer);
    EXPECT_EQ(RunOf(t.root), nullptr);
    {
      LineRun inner(*t.get, Context().WithValue(kRunKey, std::string("inner")));
      LineRun of_root(t.root, Context().WithValue(kRunKey, std::string("root")));
      EXPECT_EQ(RunValueIn(*t.get), "inner");
      EXPECT_EQ(RunValueIn(t.root), "root");
      EXPECT_EQ(RunOf(*t.get), &inner);
    }
    EXPECT_EQ(RunValueIn(*t.get), "outer");
    EXPECT_EQ(RunValueIn(t.root), "made");
    outer.Extend(outer.RunContext().WithValue(kRunKey, std::string("outer+step")));
    EXPECT_EQ(RunValueIn(*t.get), "outer+step") << "a step's addition is read by the steps after";
  }
  EXPECT_EQ(RunValueIn(*t.get), "made");
  EXPECT_EQ(RunOf(*t.get), nullptr);
}

// What a run's steps add comes back with the run's context; the commands of the tree see
// nothing of it, and a run of another tree, made alike, starts from its tree's own.
TEST(LineRunTest, ARunsStepsAddToTheRunAndAnotherTreesRunStartsAfresh) {
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    RunTree t;
    t.get->SetPreRun([&](CommandRun& c, Args) -> Status {
      seen.push_back(RunValueIn(c));
      c.Extend(c.GetContext().WithValue(kRunKey, RunValueIn(c) + "+pre"));
      return Ok();
    });
    t.get->SetRun([&](CommandRun& c, Args) {
      seen.push_back(std::string(CalledAs(c)) + ":" + RunValueIn(c));
      return Ok();
    });
    const ExecuteResult r = ExecuteLine(t.root, ResolveRun(t.root, std::vector<std::string>{"g"}));
    ASSERT_TRUE(r.status.has_value());
    ASSERT_NE(r.context.Value(kRunKey), nullptr);
    EXPECT_EQ(*r.context.Value(kRunKey), "made+pre");
    EXPECT_EQ(RunValueIn(*t.get), "made");
    EXPECT_EQ(CalledAs(*t.get), "");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"made", "g:made+pre", "made", "g:made+pre"}));
}

// A help shown in a context of its own (a showing) reads that context, and the command's
// context is the same before and after it.
TEST(LineRunTest, AShowingLeavesTheCommandsContextAsItWas) {
  RunTree t;
  std::string shown;
  t.get->SetHelpFunc([&](Command& c, Args, std::ostream&) { shown = RunValueIn(c); });
  std::ostringstream out;
  {
    LineRun showing(*t.get, Context().WithValue(kRunKey, std::string("shown")));
    t.get->GetHelpFunc()(*t.get, {}, out);
  }
  EXPECT_EQ(shown, "shown");
  EXPECT_EQ(RunValueIn(*t.get), "made");
}

// A command shown within another's run (the `help` command's topic) reads that run's context,
// what the caller handed it included, and after the showing its own as before.
TEST(LineRunTest, AShowingWithinARunReadsThatRunsContext) {
  RunTree t;
  Command& help = t.root.AddCommand(std::make_unique<Command>("help"));
  std::string topic_saw, after_saw;
  help.SetRun([&](CommandRun&, Args) -> Status {
    {
      LineRun showing(*RunOf(help), *t.get);
      topic_saw = RunValueIn(*t.get);
    }
    after_saw = RunValueIn(*t.get);
    return Ok();
  });
  const ExecuteResult r = ExecuteLine(t.root, ResolveRun(t.root, std::vector<std::string>{"help"}),
                                      Context().WithValue(kRunKey, std::string("handed")));
  ASSERT_TRUE(r.status.has_value());
  EXPECT_EQ(topic_saw, "handed");
  EXPECT_EQ(after_saw, "made");
  EXPECT_EQ(RunValueIn(*t.get), "made");
}

// Runs end in the reverse order of their start, on the stack of their callers: one that
// ended while a run that began within it lasts would leave the tree's innermost run to a
// run that ended, a fault of the program, which stops it naming the run.
TEST(LineRunDeathTest, ARunThatEndsBeforeARunWithinItStops) {
  RunTree t;
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<LineRun>(*t.get, Context());
        LineRun within(*outer, t.root);
        outer.reset();
      },
      "the run of quorix get ends while a run that began after it lasts");
  // In their order, any command's runs end.
  auto outer = std::make_unique<LineRun>(*t.get, Context());
  { LineRun within(*outer, t.root); }
  outer.reset();
  EXPECT_EQ(RunOf(*t.get), nullptr);
}

}  // namespace
}  // namespace quorix::cli
