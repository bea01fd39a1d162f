// The root's record of a run: what its global flags decide once they are parsed, carried by
// the root's context to every command of the tree.
#include "main/root_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/usage/help.h"

namespace quorix::entry {
namespace {

using cli::Command;
using cli::CommandRun;
using cli::RunRecord;

// A root with the global flags bound, string streams, and a child that keeps a copy of
// the record its context carries while it runs.
struct Tree {
  explicit Tree(Environment::Vars vars = {})
      : root(NewRootCommand(Environment::Of(std::move(vars)), cli::StandardTerminals{})) {
    BindGlobalFlags(*root);
    root->SetIn(&in);
    root->SetOut(&out);
    root->SetErr(&err);
    auto child = std::make_unique<Command>("get");
    child->SetRun([this](CommandRun& cmd, cli::Args) {
      seen = cli::RunRecordOf(cmd.GetContext());
      seen_by_calls = cli::RunRecordOf(cli::RunCallContext(cmd.GetContext()));
      return Ok();
    });
    root->AddCommand(std::move(child));
  }
  Status Run(std::vector<std::string> args) {
    return ExecuteLine(*root, ResolveRun(*root, args),
                       cli::testing_deps::RunContext(root->TreeContext()))
        .status;
  }

  std::unique_ptr<Command> root;
  std::istringstream in;
  std::ostringstream out, err;
  RunRecord seen;
  RunRecord seen_by_calls;  // the record the run's call context carries
};

TEST(RunRecordOfTheRootTest, TheParsedFlagsDecideItForEveryCommand) {
  struct Case {
    const char* name;
    Environment::Vars vars;
    std::vector<std::string> args;
    RunRecord want;
  } cases[] = {
      {"defaults", {}, {"get"}, {}},
      {"--no-progress", {}, {"get", "--no-progress"}, {.no_progress = true}},
      {"--color", {}, {"get", "--color"}, {.styling = {.color_switch = true}}},
      {"--color under NO_COLOR",
       {{"NO_COLOR", "1"}},
       {"get", "--color"},
       {.styling = {.color_switch = true, .no_color = true, .no_color_set = true}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree(std::move(c.vars));
    ASSERT_THAT(tree.Run(c.args), IsOk());
    EXPECT_EQ(tree.seen.no_progress, c.want.no_progress);
    EXPECT_EQ(tree.seen.styling, c.want.styling);
    // The root's streams, which a writer with no command in reach takes.
    EXPECT_EQ(&tree.seen.In(), &tree.in);
    EXPECT_EQ(&tree.seen.Out(), &tree.out);
    EXPECT_EQ(&tree.seen.Err(), &tree.err);
  }
}

// The record is each run's own: a second tree of the process starts from the defaults, and
// the first tree's own context keeps the record it was made with, whatever its run decided.
TEST(RunRecordOfTheRootTest, EachRunDecidesItsOwn) {
  Tree first;
  ASSERT_THAT(first.Run({"get", "--no-progress", "--debug"}), IsOk());
  EXPECT_TRUE(first.seen.no_progress);
  EXPECT_TRUE(first.seen.logger.Get().Enabled(log::Level::kDebug));
  Tree second;
  ASSERT_THAT(second.Run({"get"}), IsOk());
  EXPECT_FALSE(second.seen.no_progress);
  EXPECT_FALSE(second.seen.logger.Get().Enabled(log::Level::kDebug));
  EXPECT_FALSE(cli::RunRecordOf(first.root->TreeContext()).no_progress);
  EXPECT_FALSE(
      cli::RunRecordOf(first.root->TreeContext()).logger.Get().Enabled(log::Level::kDebug));
}

// The topic of `help` is shown in the help run's context: its help reads the record the
// run's flags decided, there and in the run's call context (where what the help files for
// the run's end is kept), as the help of the line with --help does; not the tree's.
TEST(RunRecordOfTheRootTest, TheTopicOfHelpReadsTheRunsRecord) {
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"--no-progress", "help", "get"},
        std::vector<std::string>{"help", "get", "--no-progress"},
        std::vector<std::string>{"get", "--help", "--no-progress"}}) {
    SCOPED_TRACE(line[1]);
    Tree tree;
    RunRecord shown, shown_to_calls;
    bool in_a_run = false;
    tree.root->ChildNamed("get")->SetHelpFunc([&](Command& cmd, cli::Args, std::ostream&) {
      in_a_run = cli::RunOf(cmd) != nullptr;
      if (!in_a_run) return;
      shown = cli::RunRecordOf(cmd.GetContext());
      shown_to_calls = cli::RunRecordOf(cli::RunCallContext(cmd.GetContext()));
    });
    tree.root->AddDefaultCommands();
    ASSERT_THAT(tree.Run(line), IsOk());
    ASSERT_TRUE(in_a_run);
    EXPECT_TRUE(shown.no_progress);
    EXPECT_TRUE(shown_to_calls.no_progress);
    EXPECT_FALSE(cli::RunRecordOf(tree.root->TreeContext()).no_progress);
  }
}

// A run that fails before its flags are parsed reports in what their defaults decide, with
// the root's streams; deciding it so leaves the root's record as it was.
TEST(RunRecordOfTheRootTest, DecidedBeforeTheFlagsAreParsed) {
  Tree tree({{"NO_COLOR", "1"}});
  const RunRecord run = DecideRunRecord(*tree.root);
  EXPECT_FALSE(run.no_progress);
  EXPECT_TRUE(run.styling.no_color);
  EXPECT_EQ(&run.Err(), &tree.err);
  EXPECT_EQ(cli::SharedRunRecordOf(tree.root->TreeContext())->err, nullptr);
}

// The timeouts' usages write their defaults out; each names the default its flag has, as
// the flag shows it.
TEST(GlobalFlagUsageTest, EachTimeoutNamesItsDefault) {
  Tree tree;
  for (const char* name :
       {"timeout", "auth-timeout", "per-retry-timeout", "operation-unreachable-timeout"}) {
    SCOPED_TRACE(name);
    const cli::flags::Flag* flag = tree.root->PersistentFlags().Lookup(name);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->Usage().ends_with(", default is " + flag->DefValue() + ".")) << flag->Usage();
  }
}

// An environment of NO_COLOR=1 and TERM=xterm that counts how often each is looked up.
std::map<std::string, int> looked_up;

char* CountingLookup(const char* name) noexcept {
  static char no_color[] = "1";
  static char term[] = "xterm";
  ++looked_up[name];
  if (std::strcmp(name, "NO_COLOR") == 0) return no_color;
  if (std::strcmp(name, "TERM") == 0) return term;
  return nullptr;
}

// However many writers of a run ask for its styling, before its flags are parsed (help)
// or after (warnings, prompts, the record's decision), the run reads the styling's
// variables once: as its root is made.
TEST(RunRecordOfTheRootTest, ARunReadsTheStylingsVariablesOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"a command that asks again and again", {"get", "--color"}},
      {"--debug after the command words", {"get", "--debug"}},
      {"help", {"get", "--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    looked_up.clear();
    std::unique_ptr<Command> root =
        NewRootCommand(Environment(&CountingLookup), cli::StandardTerminals{});
    BindGlobalFlags(*root);
    std::ostringstream out, err;
    root->SetOut(&out);
    root->SetErr(&err);
    cli::term::Styling seen;
    auto child = std::make_unique<Command>("get");
    child->SetShort("Get it.");
    child->SetRun([&seen](CommandRun& cmd, cli::Args) {
      for (int i = 0; i < 3; ++i) cli::io::PrintWarnCMD(cmd, "careful");
      seen = cli::io::StylingOf(cmd);
      return Ok();
    });
    cli::usage::InstallHelp(*child);
    root->AddCommand(std::move(child));
    cli::usage::InstallHelp(*root);
    // The Markdown page, whose kind (paged, styled, plain) the styling decides; the
    // program's other tests have none.
    cli::usage::SetMarkdownSource(cli::usage::NamePage);
    const Status run = ExecuteLine(*root, ResolveRun(*root, c.args),
                                   cli::testing_deps::RunContext(root->TreeContext()))
                           .status;
    cli::usage::SetMarkdownSource({});
    ASSERT_THAT(run, IsOk());
    EXPECT_EQ(looked_up["NO_COLOR"], 1);
    EXPECT_EQ(looked_up["TERM"], 1);
    if (c.args[1] == "--help") {
      EXPECT_NE(out.str().find("Get it."), std::string::npos) << out.str();
      continue;
    }
    // The one answer: NO_COLOR keeps the lines plain under --color.
    EXPECT_TRUE(seen.no_color);
    EXPECT_EQ(err.str().find("\x1b["), std::string::npos) << err.str();
  }
}

// --debug before or after the command words decides the record's one logger, which the
// commands run without the default hooks get in their Deps, and what the run's calls reach
// (an operation wait, the self-update) read in the call context.
TEST(RunRecordOfTheRootTest, DebugAnywhereOnTheLineDecidesTheRunsLogger) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool debug;
  } cases[] = {
      {"no --debug", {"get"}, false},
      {"--debug before the command", {"--debug", "get"}, true},
      {"--debug after the command", {"get", "--debug"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    ASSERT_THAT(tree.Run(c.args), IsOk());
    EXPECT_EQ(tree.seen.logger.Get().Enabled(log::Level::kDebug), c.debug);
    EXPECT_EQ(tree.seen_by_calls.logger.Get().Enabled(log::Level::kDebug), c.debug);
  }
}

}  // namespace
}  // namespace quorix::entry
