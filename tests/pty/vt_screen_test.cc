#include "tests/pty/vt_screen.h"

#include <gtest/gtest.h>

namespace quorix::testing {
namespace {

TEST(VtScreenTest, WrapsAtTheMarginOnlyWhenAnotherCharacterFollows) {
  VtScreen s(5, 3);
  s.Feed("abcdefg");
  EXPECT_EQ(s.Line(0), "abcde");
  EXPECT_EQ(s.Line(1), "fg");

  VtScreen exact(5, 3);
  exact.Feed("abcde\r\nxy");  // a full line followed by CR LF takes one line, not two
  EXPECT_EQ(exact.Text(), "abcde\nxy");
}

TEST(VtScreenTest, CursorMovementAndErasure) {
  VtScreen s(20, 4);
  s.Feed("hello world\x1b[5D\x1b[K");
  EXPECT_EQ(s.Line(0), "hello");
  s.Feed("\x1b[3;4Hmid\x1b[1;1H\x1b[2K");
  EXPECT_EQ(s.Line(0), "");
  EXPECT_EQ(s.Line(2), "   mid");
  s.Feed("\x1b[2;1Hone\r\ntwo\x1b[1A\x1b[J");
  EXPECT_EQ(s.Text(), "\none");  // erased from after "one" to the end of the screen
  s.Feed("\x1b[1;1Habc\x1b[10Gx");
  EXPECT_EQ(s.Line(0), "abc      x");
  EXPECT_EQ(s.CursorCol(), 10);
}

TEST(VtScreenTest, CountsCharactersNotBytesAcrossSplitFeeds) {
  VtScreen s(4, 2);
  const std::string text = "⢎⡱✓…x";
  for (char c : text) s.Feed(std::string(1, c));
  EXPECT_EQ(s.Line(0), "⢎⡱✓…");
  EXPECT_EQ(s.Line(1), "x");
}

TEST(VtScreenTest, AlternateScreenKeepsTheMainScreen) {
  VtScreen s(10, 3);
  s.Feed("shell$");
  s.Feed("\x1b[?1049h\x1b[Hfull\r\nscreen");
  EXPECT_TRUE(s.AltScreen());
  EXPECT_EQ(s.Text(), "full\nscreen");
  s.Feed("\x1b[?1049l");
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.Text(), "shell$");
  EXPECT_EQ(s.CursorCol(), 6);
}

TEST(VtScreenTest, ModesAndStyles) {
  VtScreen s(10, 2);
  s.Feed("\x1b[?25l\x1b[?1002h\x1b[?1006h");
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_TRUE(s.MouseReporting());
  s.Feed("\x1b[33mab\x1b[0mc\x1b[1m\x1b[32md");
  EXPECT_EQ(s.StyleAt(0, 0), "33");
  EXPECT_EQ(s.StyleAt(0, 1), "33");
  EXPECT_EQ(s.StyleAt(0, 2), "");
  EXPECT_EQ(s.StyleAt(0, 3), "1;32");
  s.Feed("\x1b[?25h\x1b[?1002l");
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
}

TEST(VtScreenTest, ScrollingKeepsTheLinesThatLeaveTheTop) {
  VtScreen s(10, 2);
  s.Feed("a\r\nb\r\nc\r\nd");
  EXPECT_EQ(s.Text(), "c\nd");
  EXPECT_EQ(s.Scrollback(), (std::vector<std::string>{"a", "b"}));
}

TEST(VtScreenTest, SkipsOperatingSystemCommands) {
  VtScreen s(20, 2);
  s.Feed("\x1b]0;title\x07left\x1b]2;t\x1b\\ right");
  EXPECT_EQ(s.Line(0), "left right");
}

}  // namespace
}  // namespace quorix::testing
