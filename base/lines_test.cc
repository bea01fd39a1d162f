#include "base/lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix {
namespace {

using ::testing::ElementsAreArray;

// Each line with a "|" after it when a newline ended it.
std::vector<std::string> Read(LineRange range) {
  std::vector<std::string> out;
  for (auto it = range.begin(); it != range.end(); ++it) {
    out.push_back(std::string(*it) + (it.ended() ? "|" : ""));
  }
  return out;
}

TEST(LinesTest, LinesAndPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {}, {""}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a|"}, {"a|", ""}},
      {"\n", {"|"}, {"|", ""}},
      {"\n\n", {"|", "|"}, {"|", "|", ""}},
      {"a\nb", {"a|", "b"}, {"a|", "b"}},
      {"a\n\nb\n", {"a|", "|", "b|"}, {"a|", "|", "b|", ""}},
      {"a\r\nb", {"a\r|", "b"}, {"a\r|", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(Read(Lines(c.text)), ElementsAreArray(c.lines));
    EXPECT_THAT(Read(SplitLines(c.text)), ElementsAreArray(c.pieces));
    EXPECT_EQ(Lines(c.text).ToVector().size(), c.lines.size());
    EXPECT_EQ(SplitLines(c.text).ToVector().size(), c.pieces.size());
  }
}

TEST(LinesTest, WholeLinesPutTheTextBackTogether) {
  for (std::string_view text : {"", "a", "a\n", "\n\nb", "a\r\nb\n"}) {
    std::string joined;
    const LineRange lines = Lines(text);
    for (auto it = lines.begin(); it != lines.end(); ++it) joined += it.whole();
    EXPECT_EQ(joined, text);
  }
}

TEST(LinesTest, ViewsIntoTheText) {
  const std::string text = "one\ntwo";
  const std::vector<std::string_view> lines = Lines(text).ToVector();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].data(), text.data() + 4);
}

}  // namespace
}  // namespace quorix
