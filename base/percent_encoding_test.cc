#include "base/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(PercentEncodingTest, EscapesAllButTheUnreservedBytes) {
  const std::string every_reserved = " !\"#$%&'()*+,/:;<=>?@[\\]^`{|}";
  EXPECT_EQ(FormEscape("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(PathEscape("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(
      FormEscape(every_reserved),
      "+%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D");
  EXPECT_EQ(PathEscape("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(FormEscape(std::string("\x00\xff\xc3\xa9", 4)), "%00%FF%C3%A9");
  // What is escaped decodes to itself, every byte.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(FormDecode(FormEscape(all)), all);
  EXPECT_EQ(PercentDecode(PathEscape(all)), all);
}

TEST(PercentEncodingTest, DecodesValidEscapesAndKeepsTheRest) {
  const struct {
    std::string text;
    std::string decoded;  // PercentDecode
    std::string form;     // FormDecode
  } cases[] = {
      {"p%40ss", "p@ss", "p@ss"}, {"a+b", "a+b", "a b"}, {"%2b%2B", "++", "++"},
      {"100%", "100%", "100%"},   {"%4", "%4", "%4"},    {"%zz%41", "%zzA", "%zzA"},
      {"%%41", "%A", "%A"},       {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PercentDecode(c.text), c.decoded);
    EXPECT_EQ(FormDecode(c.text), c.form);
  }
}

}  // namespace
}  // namespace quorix
