#include "cli/terminal/interactive/term/utf8.h"

#include <gtest/gtest.h>

namespace quorix::cli::term {
namespace {

TEST(Utf8Test, VisibleLengthSkipsEscapeSequences) {
  EXPECT_EQ(VisibleLength("\x1b[33m⢎⡱\x1b[0m - step"), 9u);
  EXPECT_EQ(VisibleLength("ab\x1b[12"), 2u);  // unterminated: runs to the end
  EXPECT_EQ(VisibleLength("\xff"
                          "a"),
            2u);
  EXPECT_EQ(VisibleLength("\x1b[1m数据\x1b[0m盘"), 6u);
  EXPECT_EQ(VisibleLength("cafe\u0301 \U0001F680"), 7u);
}

TEST(Utf8Test, TruncateVisibleKeepsStylesClosed) {
  EXPECT_EQ(TruncateVisible("abcdef", 3), "abc");
  EXPECT_EQ(TruncateVisible("ab", 3), "ab");
  EXPECT_EQ(TruncateVisible("\x1b[33m⢎⡱\x1b[0m tail", 1), "\x1b[33m⢎\x1b[0m");
  EXPECT_EQ(TruncateVisible("\x1b[33mab\x1b[0m", 2), "\x1b[33mab\x1b[0m");
  // A wide character that would straddle the edge is left out whole; marks stay with
  // the character they are on.
  EXPECT_EQ(TruncateVisible("数据盘", 3), "数");
  EXPECT_EQ(TruncateVisible("\x1b[1m数据\x1b[0m", 4), "\x1b[1m数据\x1b[0m");
  EXPECT_EQ(TruncateVisible("e\u0301tc", 1), "e\u0301");
}

}  // namespace
}  // namespace quorix::cli::term
