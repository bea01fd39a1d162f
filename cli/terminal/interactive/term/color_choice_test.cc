#include "cli/terminal/interactive/term/color_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::cli::term {
namespace {

struct ColorCase {
  std::string name;
  Environment env;
  ColorQuestion question;
  bool colored;
};

TEST(ColorOnTest, EveryPathsQuestion) {
  const Environment none;
  const Environment no_color = Environment::Of({{"NO_COLOR", "1"}});
  const Environment blank_no_color = Environment::Of({{"NO_COLOR", ""}});
  const Environment dumb = Environment::Of({{"TERM", "dumb"}});
  const Environment xterm = Environment::Of({{"TERM", "xterm-256color"}});
  const ColorCase cases[] = {
      {"terminal", xterm, {.terminal = true}, true},
      {"no TERM on a terminal", none, {.terminal = true}, true},
      {"not a terminal", xterm, {.terminal = false}, false},
      {"TERM=dumb", dumb, {.terminal = true}, false},
      {"NO_COLOR", no_color, {.terminal = true}, false},
      {"empty NO_COLOR is unset", blank_no_color, {.terminal = true}, true},
      {"empty NO_COLOR where set counts",
       blank_no_color,
       {.terminal = true, .no_color = NoColorTest::kSet},
       false},
      // The switch answers for TERM and the stream; NO_COLOR still overrides it.
      {"switch on, pipe", none, {.terminal = false, .color_switch = Switch::kOn}, true},
      {"switch on, TERM=dumb", dumb, {.color_switch = Switch::kOn}, true},
      {"switch off on a terminal", xterm, {.terminal = true, .color_switch = Switch::kOff}, false},
      {"switch on, NO_COLOR", no_color, {.color_switch = Switch::kOn}, false},
      {"switch on, empty NO_COLOR", blank_no_color, {.color_switch = Switch::kOn}, true},
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(ColorOn(c.env, c.question), c.colored) << c.name;
  }
}

TEST(ColorOnTest, SwitchDefaultIgnoresNoColor) {
  EXPECT_TRUE(ColorSwitchDefault(Environment::Of({{"NO_COLOR", "1"}}), true));
  EXPECT_FALSE(ColorSwitchDefault(Environment::Of({{"TERM", "dumb"}}), true));
  EXPECT_FALSE(ColorSwitchDefault(Environment(), false));
}

}  // namespace
}  // namespace quorix::cli::term
