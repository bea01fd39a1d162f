#include "cli/internal/io/interactive/term/utf8.h"

#include <gtest/gtest.h>

namespace quorix::cli::term {
namespace {

TEST(Utf8Test, CountsCodePointsAndInvalidBytesAsOneEach) {
  EXPECT_EQ(RuneCount(""), 0u);
  EXPECT_EQ(RuneCount("Creating disk…"), 14u);
  EXPECT_EQ(RuneCount("⢎⡱"), 2u);
  EXPECT_EQ(RuneCount("a\xff\xfe"
                      "b"),
            4u);
  EXPECT_EQ(RuneCount("\xe2\x9c"), 2u);  // a cut-off sequence: two invalid bytes
  EXPECT_EQ(RuneCount("\xc0\xaf"), 2u);  // overlong
  EXPECT_EQ(RuneCount("\xed\xa0\x80"), 3u);  // surrogate
  EXPECT_EQ(RuneCount("\xf4\x90\x80\x80"), 4u);  // above U+10FFFF
  EXPECT_EQ(RunePrefix("\xed\xa0\x80x", 2), "\xed\xa0");
}

TEST(Utf8Test, PrefixAndSuffixCutAtCharacters) {
  EXPECT_EQ(RunePrefix("⢎⡱ done", 2), "⢎⡱");
  EXPECT_EQ(RunePrefix("ab", 5), "ab");
  EXPECT_EQ(RuneSuffix("⢎⡱ done", 3), "done");
  EXPECT_EQ(RuneSuffix("ab", 5), "");
}

TEST(Utf8Test, AppendRuneWritesUtf8AndReplacesNonCodePoints) {
  std::string s;
  AppendRune(s, U'✓');
  AppendRune(s, 'x');
  AppendRune(s, 0x1F600);
  AppendRune(s, 0xD800);
  EXPECT_EQ(s, "✓x\xF0\x9F\x98\x80\xEF\xBF\xBD");
  s.clear();
  AppendRune(s, 0x110000);
  AppendRune(s, 0xDFFF);
  AppendRune(s, 0x10FFFF);
  EXPECT_EQ(s, "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

TEST(Utf8Test, VisibleLengthSkipsEscapeSequences) {
  EXPECT_EQ(VisibleLength("\x1b[33m⢎⡱\x1b[0m - step"), 9u);
  EXPECT_EQ(VisibleLength("ab\x1b[12"), 2u);  // unterminated: runs to the end
  EXPECT_EQ(VisibleLength("\xff"
                          "a"),
            2u);
}

TEST(Utf8Test, TruncateVisibleKeepsStylesClosed) {
  EXPECT_EQ(TruncateVisible("abcdef", 3), "abc");
  EXPECT_EQ(TruncateVisible("ab", 3), "ab");
  EXPECT_EQ(TruncateVisible("\x1b[33m⢎⡱\x1b[0m tail", 1), "\x1b[33m⢎\x1b[0m");
  EXPECT_EQ(TruncateVisible("\x1b[33mab\x1b[0m", 2), "\x1b[33mab\x1b[0m");
}

}  // namespace
}  // namespace quorix::cli::term
