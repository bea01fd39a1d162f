#include "cli/terminal/interactive/command_styling.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/core/run_environment.h"
#include "cli/globals/run_globals.h"

namespace quorix::cli::io {
namespace {

using term::Stream;
using term::Text;

// A command of a run handed `vars` and `color` as its --color; the child reads the root's.
TEST(StylingOfTest, TheRunsEnvironmentSwitchAndStreamsAnswer) {
  struct Case {
    std::string name;
    Environment::Vars vars;
    bool color;
    bool lines;
    bool emphasis;
  };
  const Case cases[] = {
      {"switch on", {{"TERM", "xterm"}}, true, true, true},
      {"switch off", {{"TERM", "xterm"}}, false, false, false},
      {"switch on, NO_COLOR", {{"NO_COLOR", "1"}}, true, false, true},
      {"switch on, empty NO_COLOR", {{"NO_COLOR", ""}}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalOptions globals;
    globals.color = c.color;
    Command root("root");
    root.SetContext(WithGlobals(WithEnvironment(Context(), Environment::Of(c.vars)), &globals));
    auto child = std::make_unique<Command>("child");
    Command& leaf = *child;
    root.AddCommand(std::move(child));
    std::ostringstream out;
    std::ostringstream err;
    root.SetOut(&out);
    root.SetErr(&err);
    const term::Styling styling = StylingOf(leaf);
    EXPECT_EQ(styling.On(Text::kLines, Stream::kStderr), c.lines);
    EXPECT_EQ(styling.On(Text::kEmphasis, Stream::kStdout), c.emphasis);
    // String streams are no terminals, whatever the process's own streams are.
    EXPECT_FALSE(styling.On(Text::kOutput, Stream::kStdout));
    EXPECT_FALSE(styling.On(Text::kViews, Stream::kStderr));
    EXPECT_EQ(styling.On(Text::kOutput, Stream::kTerminal),
              !c.vars.contains("NO_COLOR") || c.vars.at("NO_COLOR").empty());
  }
}

TEST(StylingOfTest, ACommandOfNoRunStylesNothingByTheSwitch) {
  Command bare("bare");
  std::ostringstream out;
  bare.SetOut(&out);
  bare.SetErr(&out);
  const term::Styling styling = StylingOf(bare);
  EXPECT_FALSE(styling.On(Text::kLines, Stream::kStderr));
  EXPECT_FALSE(styling.On(Text::kOutput, Stream::kStdout));
}

}  // namespace
}  // namespace quorix::cli::io
