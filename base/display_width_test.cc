#include "base/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(DisplayWidthTest, ColumnsOfText) {
  const struct {
    std::string_view text;
    size_t width;
  } cases[] = {
      {"", 0},
      {"disk-1", 6},
      {"é", 1},                   // precomposed
      {"e\u0301", 1},             // e and a combining acute accent
      {"\u0301", 0},              // a mark with nothing to draw over
      {"a\u20dd", 1},             // an enclosing mark (Me)
      {"数据盘", 6},              // CJK ideographs
      {"データ", 6},              // katakana
      {"한국어", 6},              // precomposed Hangul syllables
      {"\u1100\u1161\u11a8", 2},  // the same syllable from conjoining jamo
      {"ＡＢ", 4},                // fullwidth forms
      {"\u3000", 2},              // the ideographic space
      {"ｱｲ", 2},                  // halfwidth katakana
      {"\U00020000", 2},          // CJK Extension B
      {"\U0003134A", 2},          // CJK Extension G
      {"\U0002FFF0", 2},          // not yet assigned, but in the ideograph plane
      {"\U0001F600", 2},          // emoji presentation
      {"\U0001F680x", 3},
      {"\u231a", 2},              // watch: an emoji of the BMP drawn wide
      {"\u2764", 1},              // heavy black heart: text form by default
      {"\u2764\ufe0f", 2},        // ... made an emoji by VS16
      {"\u2764\ufe0e", 1},        // ... kept text by VS15
      {"1\ufe0f\u20e3", 2},       // keycap one
      {"a\ufe0f", 1},             // VS16 where no emoji form exists
      {"\U0001F600\ufe0f", 2},    // VS16 on an emoji that is wide already
      {"\u00a9\ufe0f", 2},        // copyright sign as emoji
      {"a\u200bb", 2},            // zero-width space
      {"a\u200db", 2},            // zero-width joiner
      {"\ufeffab", 2},            // byte order mark
      {"a\u00adb", 3},            // the soft hyphen shows
      {"\xff", 1},                // not UTF-8: drawn as U+FFFD
      {"a\tb\x01\x7f", 2},        // controls take no column
      {"\u00e9\u0301\u0302", 1},  // marks stack on one character
      {"\u0410\u0411\u0412", 3},  // Cyrillic
      {"\u00b7\u2500\u2502", 3},  // ambiguous width is narrow
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
  }
}

TEST(DisplayWidthTest, CodePointWidthAtTheEdgesOfTheTables) {
  const struct {
    char32_t code;
    int width;
  } cases[] = {
      {0x0000, 0},  {0x001F, 0},  {0x0020, 1},  {0x007E, 1},   {0x007F, 0},  {0x009F, 0},
      {0x00A0, 1},  {0x02FF, 1},  {0x0300, 0},  {0x036F, 0},   {0x0370, 1},  {0x10FF, 1},
      {0x1100, 2},  {0x115F, 2},  {0x1160, 0},  {0x11FF, 0},   {0x1200, 1},  {0x2E7F, 1},
      {0x2E80, 2},  {0x303E, 2},  {0x303F, 1},  {0x4E00, 2},   {0x9FFF, 2},  {0xA4C6, 2},
      {0xAC00, 2},  {0xD7A3, 2},  {0xD7A4, 1},  {0xF900, 2},   {0xFE00, 0},  {0xFE0F, 0},
      {0xFE10, 2},  {0xFF00, 1},  {0xFF01, 2},  {0xFF60, 2},   {0xFF61, 1},  {0xFFE0, 2},
      {0xFFE6, 2},  {0xFFE7, 1},  {0x1F300, 2}, {0x1F64F, 2},  {0x1F1E6, 1}, {0x1F3FB, 2},
      {0xE0001, 0}, {0xE0100, 0}, {0xE01EF, 0}, {0x10FFFF, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePointWidth(c.code), c.width) << std::hex << static_cast<uint32_t>(c.code);
  }
}

// Cuts fall between cells: never inside a wide character, never between a character and
// the marks or the VS16 that belong to it.
TEST(DisplayWidthTest, PrefixAndSuffixCutBetweenCells) {
  const struct {
    std::string_view text;
    size_t columns;
    std::string_view prefix;
    std::string_view suffix;
  } cases[] = {
      {"disk", 2, "di", "sk"},
      {"disk", 9, "disk", ""},
      {"数据盘", 0, "", "数据盘"},
      {"数据盘", 1, "", "据盘"},  // the straddling ideograph goes whole
      {"数据盘", 2, "数", "据盘"},
      {"数据盘", 5, "数据", ""},
      {"a数", 2, "a", ""},
      {"e\u0301x", 1, "e\u0301", "x"},
      {"\u2764\ufe0fx", 1, "", "x"},
      {"\u2764\ufe0fx", 2, "\u2764\ufe0f", "x"},
      {"\U0001F600\U0001F600", 3, "\U0001F600", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayPrefix(c.text, c.columns), c.prefix) << c.text << " " << c.columns;
    EXPECT_EQ(DisplaySuffix(c.text, c.columns), c.suffix) << c.text << " " << c.columns;
  }
}

TEST(DisplayWidthTest, CellsCoverTheText) {
  const std::string text = "a\u0301\u6570\xff\x01\u2764\ufe0f";
  const struct {
    size_t size;
    size_t width;
  } want[] = {{3, 1}, {3, 2}, {1, 1}, {1, 0}, {6, 2}};
  size_t pos = 0;
  for (const auto& w : want) {
    ASSERT_LT(pos, text.size());
    const DisplayCell cell = NextDisplayCell(text, pos);
    EXPECT_EQ(cell.size, w.size) << pos;
    EXPECT_EQ(cell.width, w.width) << pos;
    pos += cell.size;
  }
  EXPECT_EQ(pos, text.size());
}

// Styled text measures as what it shows; a sequence ends at its final byte, or with the
// text when it has none.
TEST(DisplayWidthTest, VisibleWidthSkipsEscapeSequences) {
  const struct {
    std::string_view text;
    size_t width;
  } cases[] = {
      {"\x1b[1m数据\x1b[0m盘", 6},
      {"\x1b[4;38;5;30mab\x1b[24;39m", 2},
      {"ab\x1b[12", 2},
      {"\x1b[ b", 0},  // the blank is a parameter byte; "b" ends the sequence
      {"\x1bx", 1},    // ESC alone is a control: no column
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleWidth(c.text), c.width) << c.text;
  EXPECT_EQ(EscapeSequenceSize("a\x1b[31mb", 1), 5u);
  EXPECT_EQ(EscapeSequenceSize("a\x1b[31mb", 0), 0u);
}

}  // namespace
}  // namespace quorix
