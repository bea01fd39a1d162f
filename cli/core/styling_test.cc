#include "cli/core/styling.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::cli::term {
namespace {

struct StyleCase {
  std::string name;
  Environment env;
  bool color_switch;
  bool stdout_terminal;
  bool stderr_terminal;
  Text text;
  Stream stream;
  bool styled;
};

TEST(StylingTest, EachKindOfTextOnEachStream) {
  const Environment none;
  const Environment no_color = Environment::Of({{"NO_COLOR", "1"}});
  const Environment blank_no_color = Environment::Of({{"NO_COLOR", ""}});
  const Environment dumb = Environment::Of({{"TERM", "dumb"}});
  const Environment xterm = Environment::Of({{"TERM", "xterm-256color"}});
  const StyleCase cases[] = {
      // Output decides by its stream.
      {"terminal", xterm, false, true, false, Text::kOutput, Stream::kStdout, true},
      {"no TERM on a terminal", none, false, true, false, Text::kOutput, Stream::kStdout, true},
      {"not a terminal", xterm, true, false, true, Text::kOutput, Stream::kStdout, false},
      {"TERM=dumb", dumb, true, true, true, Text::kOutput, Stream::kStdout, false},
      {"NO_COLOR", no_color, true, true, true, Text::kOutput, Stream::kStdout, false},
      {"empty NO_COLOR is unset", blank_no_color, false, true, false, Text::kOutput,
       Stream::kStdout, true},
      {"empty NO_COLOR where set counts", blank_no_color, false, true, false, Text::kViews,
       Stream::kStdout, false},
      {"views on a terminal", xterm, false, true, false, Text::kViews, Stream::kStdout, true},
      {"views, TERM=dumb", dumb, true, true, true, Text::kViews, Stream::kStdout, false},
      // Each stream answers for itself: standard output a pipe, standard error a terminal.
      {"output to the error stream", xterm, false, false, true, Text::kOutput, Stream::kStderr,
       true},
      {"output to the piped stream", xterm, true, false, true, Text::kOutput, Stream::kStdout,
       false},
      {"the pager's terminal", xterm, false, false, false, Text::kOutput, Stream::kTerminal, true},
      {"the pager's terminal, NO_COLOR", no_color, false, false, false, Text::kOutput,
       Stream::kTerminal, false},
      // The switch answers for TERM and the stream; NO_COLOR still overrides it.
      {"switch on, pipe", none, true, false, false, Text::kLines, Stream::kStderr, true},
      {"switch on, TERM=dumb", dumb, true, false, false, Text::kLines, Stream::kStderr, true},
      {"switch off on a terminal", xterm, false, true, true, Text::kLines, Stream::kStderr, false},
      {"switch on, NO_COLOR", no_color, true, true, true, Text::kLines, Stream::kStderr, false},
      {"switch on, empty NO_COLOR", blank_no_color, true, true, true, Text::kLines, Stream::kStderr,
       true},
      // Emphasis is the switch alone.
      {"emphasis, NO_COLOR", no_color, true, false, false, Text::kEmphasis, Stream::kStdout, true},
      {"emphasis, switch off", xterm, false, true, true, Text::kEmphasis, Stream::kStdout, false},
  };
  for (const StyleCase& c : cases) {
    const Styling styling =
        Styling::Of(c.env, c.color_switch, c.stdout_terminal, c.stderr_terminal);
    EXPECT_EQ(styling.On(c.text, c.stream), c.styled) << c.name;
  }
}

TEST(StylingTest, NothingIsStyledBeforeARunDecides) {
  const Styling none;
  for (Text text : {Text::kLines, Text::kEmphasis, Text::kOutput, Text::kViews}) {
    for (Stream stream : {Stream::kStdout, Stream::kStderr}) {
      EXPECT_FALSE(none.On(text, stream));
    }
  }
}

TEST(StylingTest, SwitchDefaultIgnoresNoColor) {
  EXPECT_TRUE(
      Styling::Of(Environment::Of({{"NO_COLOR", "1"}}), false, false, true).SwitchDefault());
  EXPECT_FALSE(Styling::Of(Environment::Of({{"TERM", "dumb"}}), false, true, true).SwitchDefault());
  EXPECT_FALSE(Styling::Of(Environment(), false, true, false).SwitchDefault());
}

}  // namespace
}  // namespace quorix::cli::term
