#include "cli/terminal/interactive/term/run_styling.h"

#include <gtest/gtest.h>

namespace quorix::cli::term {
namespace {

TEST(RunStylingTest, TheRecordHoldsWhatWasSetAndIsOffBefore) {
  const Styling before = RunStyling();
  SetRunStyling({});
  EXPECT_EQ(RunStyling(), Styling{});
  const Styling each[] = {
      {.color_switch = true},
      {.no_color = true},
      {.no_color_set = true},
      {.dumb_terminal = true},
      {.stdout_terminal = true},
      {.stderr_terminal = true},
      {.color_switch = true, .no_color_set = true, .stdout_terminal = true},
  };
  for (const Styling& s : each) {
    SetRunStyling(s);
    EXPECT_EQ(RunStyling(), s);
  }
  SetRunStyling(before);
}

}  // namespace
}  // namespace quorix::cli::term
