#include "base/text_position.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(TextPositionTest, LinesAndCharactersBeforeTheByte) {
  const struct {
    std::string_view name;
    std::string_view text;
    size_t offset;
    TextPosition want;
  } cases[] = {
      {"first byte", "abc", 0, {1, 1}},
      {"within the first line", "abc", 2, {1, 3}},
      {"after a line feed", "a: 1\nb: \xff", 8, {2, 4}},
      {"the line feed itself ends its line", "ab\ncd", 2, {1, 3}},
      {"CR LF is one break", "a\r\nb\r\nc", 6, {3, 1}},
      {"a lone CR breaks too", "a\rb\rc", 4, {3, 1}},
      {"characters, not bytes", "é日😀x", 9, {1, 4}},
      {"an invalid byte is one column", "\xff\xfe\xc3x", 3, {1, 4}},
      {"past the end", "a\nb", 99, {2, 2}},
      {"empty text", "", 0, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextPositionAt(c.text, c.offset), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quorix
