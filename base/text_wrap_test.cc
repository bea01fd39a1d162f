#include "base/text_wrap.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

// Widths are the columns a terminal shows: escape sequences take none, a no-break space
// one, a wide character two.
TEST(WrapAtSpacesTest, BreaksBetweenWordsByShownColumns) {
  const struct {
    std::string_view line;
    int width;
    std::vector<std::string> want;
  } cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 13, {"one two three"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "three"}},
      {"a longword b", 4, {"a", "longword", "b"}},
      // Runs of spaces stay inside a piece; at a piece's start they are dropped.
      {"a  b  c", 4, {"a  b", "c"}},
      {"  a b c", 3, {"a b", "c"}},
      {"ab  ", 3, {"ab ", ""}},
      {"\u00a0\u00a0abc def", 6, {"\u00a0\u00a0abc", "def"}},
      {"\u00a0\u00a0abc def", 9, {"\u00a0\u00a0abc def"}},
      {"\x1b[1mbold\x1b[22m word more", 9, {"\x1b[1mbold\x1b[22m word", "more"}},
      {"\x1b[1mbold word\x1b[22m more", 9, {"\x1b[1mbold word\x1b[22m", "more"}},
      {"数据 数据 ab", 7, {"数据", "数据 ab"}},
      {"数据 数据 ab", 5, {"数据", "数据", "ab"}},
      {"e\u0301t\u00e9 ete x", 8, {"e\u0301t\u00e9 ete", "x"}},
      // A broken sequence runs on to its final byte, over the blank after it.
      {"a\x1b[ b cc dd", 4, {"a\x1b[ b cc", "dd"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapAtSpaces(c.line, c.width), c.want) << c.line << " at " << c.width;
    std::string appended = "before\n";
    AppendWrappedAtSpaces(appended, c.line, c.width);
    std::string joined = "before\n";
    for (size_t i = 0; i < c.want.size(); ++i) joined += (i > 0 ? "\n" : "") + c.want[i];
    EXPECT_EQ(appended, joined) << c.line << " at " << c.width;
  }
}

// An indented line keeps its indentation on every piece, each piece within the width;
// a line that fits, or one without indentation, wraps as AppendWrappedAtSpaces does.
TEST(AppendIndentedWrappedAtSpacesTest, EveryPieceCarriesTheLinesIndentation) {
  const std::string nb3 = "\u00a0\u00a0\u00a0";
  const struct {
    std::string line;
    int width;
    std::string want;
  } cases[] = {
      {"  one two three", 9, "  one two\n  three"},
      {nb3 + "one two three four", 10, nb3 + "one two\n" + nb3 + "three\n" + nb3 + "four"},
      {nb3 + "one two", 11, nb3 + "one two"},
      {nb3 + "one two", 0, nb3 + "one two"},
      {"one two three", 7, "one two\nthree"},
      // Blanks mixed: each kept as it stands.
      {" \u00a0a b c", 4, " \u00a0a\n \u00a0b\n \u00a0c"},
      // No room beside the indentation: one word a line, still indented.
      {nb3 + "ab cd", 3, nb3 + "ab\n" + nb3 + "cd"},
      // A word wider than the room stays whole on a line of its own.
      {"  a verylongword b", 8, "  a\n  verylongword\n  b"},
      // Styled text measures by what the terminal shows.
      {"  \x1b[1mbold\x1b[22m word more", 11, "  \x1b[1mbold\x1b[22m word\n  more"},
  };
  for (const auto& c : cases) {
    std::string out = "before\n";
    AppendIndentedWrappedAtSpaces(out, c.line, c.width);
    EXPECT_EQ(out, "before\n" + c.want) << c.line << " at " << c.width;
  }
}

}  // namespace
}  // namespace quorix
