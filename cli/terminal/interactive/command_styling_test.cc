#include "cli/terminal/interactive/command_styling.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "cli/core/line_run.h"
#include "cli/core/run_record.h"

namespace quorix::cli::io {
namespace {

using term::Stream;
using term::Text;

// Every command of a tree answers, while it runs or is shown, with the record its run's
// context carries (here the root's, which a run starts from), as that record is when it is
// asked: the one decision of the run, whatever the command's own streams are.
TEST(StylingOfTest, EveryCommandAnswersWithTheRunsRecord) {
  auto run = std::make_shared<RunRecord>();
  Command root("root");
  root.SetContext(WithRunRecord(Context(), run));
  auto child = std::make_unique<Command>("child");
  Command& leaf = *child;
  root.AddCommand(std::move(child));
  std::ostringstream out;
  root.SetOut(&out);
  root.SetErr(&out);

  struct Case {
    std::string name;
    term::Styling decided;
  };
  const Case cases[] = {
      {"before the flags are decided", {}},
      {"switch on, terminals",
       {.color_switch = true, .stdout_terminal = true, .stderr_terminal = true}},
      {"switch on, NO_COLOR", {.color_switch = true, .no_color = true, .no_color_set = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run->styling = c.decided;
    for (Command* cmd : {&root, &leaf}) {
      LineRun shown(*cmd, cmd->TreeContext());
      EXPECT_EQ(&StylingOf(*cmd), &run->styling);
      // The record's answer on string streams too: the run decided it for its root's.
      EXPECT_EQ(StylingOf(*cmd).On(Text::kOutput, Stream::kStdout),
                c.decided.On(Text::kOutput, Stream::kStdout));
    }
  }
}

// The styling is the run's: asked of a command with no run or showing in progress, a fault
// of the program, which stops rather than answer with a record of no run.
// And so is a run whose context carries no record: every root is made with one.
TEST(StylingOfDeathTest, ACommandWithNoRunOrARunWithNoRecordStops) {
  Command bare("bare");
  EXPECT_DEATH(StylingOf(bare), "the context of bare is read with no run of it in progress");
  LineRun shown(bare, bare.TreeContext());
  EXPECT_DEATH(StylingOf(bare), "the run's record is read from a context that carries none");
}

}  // namespace
}  // namespace quorix::cli::io
