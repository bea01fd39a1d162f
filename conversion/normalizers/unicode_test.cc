#include "conversion/normalizers/unicode.h"

#include <gtest/gtest.h>

namespace conversion::normalizers {
namespace {

TEST(UnicodeTest, SimpleLowerMapsAcrossScriptsAndStrides) {
  struct Case {
    char32_t in, want;
  } cases[] = {
      {U'A', U'a'},
      {U'Z', U'z'},
      {U'a', U'a'},
      {U'@', U'@'},
      {U'\u00c0', U'\u00e0'},
      {U'\u00d7', U'\u00d7'},  // multiplication sign has no case
      {U'\u0100', U'\u0101'},
      {U'\u0101', U'\u0101'},  // alternating upper/lower run
      {U'\u0130', U'i'},
      {U'\u0178', U'\u00ff'},
      {U'\u0391', U'\u03b1'},
      {U'\u0410', U'\u0430'},
      {U'\u212a', U'k'},
      {U'\u1e9e', U'\u00df'},
      {U'\U00010400', U'\U00010428'},
      {U'\u13a0', U'\uab70'},
      {U'\U0010ffff', U'\U0010ffff'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SimpleLower(c.in), c.want) << std::hex << static_cast<unsigned>(c.in);
  }
}

TEST(UnicodeTest, TrimSpaceTrimsUnicodeSpaceOnly) {
  EXPECT_EQ(TrimSpace(" \t\n\v\f\r\u0085\u00a0\u2003x y\u3000\u2029 "), "x y");
  EXPECT_EQ(TrimSpace("\xff x \xff"), "\xff x \xff");
  EXPECT_EQ(TrimSpace("\u200b x"), "\u200b x");  // zero-width space is no white space
  EXPECT_EQ(TrimSpace(""), "");
  EXPECT_EQ(TrimSpace("\u00a0"), "");
}

TEST(UnicodeTest, ToLowerReplacesInvalidBytes) {
  EXPECT_EQ(ToLower("\xc3"), "\xef\xbf\xbd");
  EXPECT_EQ(ToLower("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
  EXPECT_EQ(ToLower("\xef\xbf\xbd"), "\xef\xbf\xbd");
  EXPECT_EQ(ToLower("ÉCOLE\U00010400"), "école\U00010428");
  EXPECT_EQ(ToLower("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");  // overlong
  EXPECT_EQ(ToLower("\xf4\x90\x80\x80" "A"),
            "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "a");  // above U+10FFFF
}

TEST(UnicodeTest, TrimSpaceStopsAtInvalidBytes) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"\u3000\xe3\x80", "\xe3\x80"},                    // a cut-off U+3000 is no space
      {"\xe3\x80\u3000", "\xe3\x80"},
      {"x\x80\u2003", "x\x80"},                           // a stray continuation byte
      {"\u2003\x80\x80\x80\x80\u2003", "\x80\x80\x80\x80"},
      {"\xc0\xa0 x \xc0\xa0", "\xc0\xa0 x \xc0\xa0"},  // an overlong space is none
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.want) << testing::PrintToString(c.in);
}

}  // namespace
}  // namespace conversion::normalizers
