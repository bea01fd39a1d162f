#include "cli/terminal/interactive/term/run_colors.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::cli::term {
namespace {

// Each answer of the one record, from the environment, the switch and standard output.
TEST(RunColorsTest, EachAnswerFollowsTheOneDecision) {
  struct Case {
    std::string name;
    Environment::Vars vars;
    bool color_switch;
    bool stdout_terminal;
    Colors want;
  };
  const Case cases[] = {
      {"switch on, a terminal",
       {{"TERM", "xterm"}},
       true,
       true,
       {.color_switch = true, .lines = true, .output = true, .views = true}},
      {"switch off, a terminal", {{"TERM", "xterm"}}, false, true, {.output = true, .views = true}},
      {"switch on, a pipe",
       {{"TERM", "xterm"}},
       true,
       false,
       {.color_switch = true, .lines = true}},
      {"NO_COLOR non-empty",
       {{"TERM", "xterm"}, {"NO_COLOR", "1"}},
       true,
       true,
       {.color_switch = true, .no_color = true}},
      // The views take NO_COLOR as set when it is set at all; the other paths when it is
      // not empty.
      {"NO_COLOR empty",
       {{"TERM", "xterm"}, {"NO_COLOR", ""}},
       true,
       true,
       {.color_switch = true, .lines = true, .output = true}},
      {"TERM dumb", {{"TERM", "dumb"}}, true, true, {.color_switch = true, .lines = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideColors(Environment::Of(c.vars), c.color_switch, c.stdout_terminal), c.want)
        << c.name;
  }
}

TEST(RunColorsTest, TheRecordHoldsWhatWasSetAndIsOffBefore) {
  const Colors before = RunColors();
  SetRunColors({});
  EXPECT_EQ(RunColors(), Colors{});
  const Colors on{.color_switch = true, .lines = true, .output = true, .views = true};
  SetRunColors(on);
  EXPECT_EQ(RunColors(), on);
  SetRunColors(before);
}

}  // namespace
}  // namespace quorix::cli::term
