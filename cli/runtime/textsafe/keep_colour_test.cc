#include "cli/runtime/textsafe/keep_colour.h"

#include <gtest/gtest.h>

namespace quorix::cli::textsafe {
namespace {

TEST(EscapeControlsKeepingColourTest, KeepsColoursAndShowsEveryOtherControlAsText) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, ünïcödé ✓", "plain text, ünïcödé ✓"},
      {"two\nlines\tand a tab", "two\nlines\tand a tab"},
      {"\x1b[31mred\x1b[0m plain", "\x1b[31mred\x1b[0m plain\x1b[0m"},
      {"\x1b[mreset \x1b[1;38;5;208mbold \x1b[38:2::255:0:0mtrue",
       "\x1b[mreset \x1b[1;38;5;208mbold \x1b[38:2::255:0:0mtrue\x1b[0m"},
      {"line\x1b]52;c;SGVsbG8=\x07", "line\\x1b]52;c;SGVsbG8=\\a"},
      {"\x1b]0;T\x07title", "\\x1b]0;T\\atitle"},
      {"\x1b[2Jcleared \x1b[Hhome \x1b[1Aup", "\\x1b[2Jcleared \\x1b[Hhome \\x1b[1Aup"},
      {"\x1b[?25lhidden", "\\x1b[?25lhidden"},
      {"\x1b[31;2Kmixed", "\\x1b[31;2Kmixed"},
      {"over\rwrite\b\b\bx", "over\\rwrite\\b\\b\\bx"},
      {"\xc2\x9b"
       "31mc1",
       "\\u009b31mc1"},
      {"raw \x9b byte", "raw \\x9b byte"},
      {"unended \x1b[31", "unended \\x1b[31"},
      {"trailing\x1b", "trailing\\x1b"},
      {"\x1b\x1b[32mgreen", "\\x1b\x1b[32mgreen\x1b[0m"},
      {"\x1b[32m\x1b]0;T\x07", "\x1b[32m\\x1b]0;T\\a\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControlsKeepingColour(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace quorix::cli::textsafe
