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

TEST(UnicodeTest, ToLowerReplacesInvalidBytes) {
  EXPECT_EQ(ToLower("\xc3"), "\xef\xbf\xbd");
  EXPECT_EQ(ToLower("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
  EXPECT_EQ(ToLower("\xef\xbf\xbd"), "\xef\xbf\xbd");
  EXPECT_EQ(ToLower("ÉCOLE\U00010400"), "école\U00010428");
  EXPECT_EQ(ToLower("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");  // overlong
  EXPECT_EQ(ToLower("\xf4\x90\x80\x80"
                    "A"),
            "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
            "a");  // above U+10FFFF
}

}  // namespace
}  // namespace conversion::normalizers
