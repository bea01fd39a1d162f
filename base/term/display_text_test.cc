#include "base/term/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix::term {
namespace {

constexpr std::string_view kHostile =
    "desc \x1b]0;pwned\a \x1b[2J \x1b[5m \u202e \xc2\x9b"
    "31m end";

// Whether `s` holds a byte or code point a terminal acts on, but for the ESC that starts
// a style sequence ("\x1b[" digits and ';' then 'm').
bool HoldsControlButStyles(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const Utf8Char u = DecodeUtf8(s, i);
    if (!u.valid) return true;
    if (u.code == 0x1b) {
      size_t j = i + 1;
      if (j >= s.size() || s[j] != '[') return true;
      for (++j; j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';');)
        ++j;
      if (j >= s.size() || s[j] != 'm') return true;
      i = j + 1;
      continue;
    }
    if (IsTerminalControl(u.code)) return true;
    i += u.size;
  }
  return false;
}

TEST(DisplayTextTest, OutsideTextShowsItsControlsEscapedAndCountsTheirColumns) {
  struct Case {
    std::string_view in;
    std::string_view shown;
  } cases[] = {
      {"Creating disk", "Creating disk"},
      {"数据盘 é", "数据盘 é"},
      {kHostile, "desc \\x1b]0;pwned\\a \\x1b[2J \\x1b[5m \\u202e \\u009b31m end"},
      {"op-\x1b]0;pwned\a-\x1b[2J", "op-\\x1b]0;pwned\\a-\\x1b[2J"},
      {"tab\tline\nbreak\r", "tab\\tline\\nbreak\\r"},
      {"bad \xff\xc2 utf-8", "bad \\xff\\xc2 utf-8"},
      {"rtl \u2067x\u2069 mark \u200f", "rtl \\u2067x\\u2069 mark \u200f"},
  };
  for (const Case& c : cases) {
    const DisplayText t(c.in);
    EXPECT_EQ(t.str(), c.shown) << c.in;
    EXPECT_FALSE(HoldsControlButStyles(t.str())) << c.in;
  }
  EXPECT_EQ(DisplayText("a\x1b").Width(), 5u);
  EXPECT_EQ(DisplayText("数据").Width(), 4u);
}

TEST(DisplayTextTest, ACutKeepsAnEscapedFormWholeOrLeavesItOut) {
  const DisplayText t("ab\x1b]0;x\a");  // ab\x1b]0;x\a
  EXPECT_EQ(t.Prefix(2).str(), "ab");
  EXPECT_EQ(t.Prefix(5).str(), "ab");
  EXPECT_EQ(t.Prefix(6).str(), "ab\\x1b");
  EXPECT_EQ(t.Prefix(9).str(), "ab\\x1b]0;");
  EXPECT_EQ(t.Prefix(11).str(), "ab\\x1b]0;x");
  EXPECT_EQ(t.Prefix(13).str(), t.str());
  EXPECT_EQ(t.After(5).str(), "\\x1b]0;x\\a");
  EXPECT_EQ(t.After(6).Prefix(4).str(), "]0;x");
  EXPECT_EQ(t.After(13).str(), "");
  // Every width from 0 to past the end: no cut ends inside an escaped form.
  const DisplayText hostile(kHostile);
  for (int w = 0; w <= static_cast<int>(hostile.Width()) + 1; ++w) {
    const std::string cut = TruncateDisplay(hostile, w).str();
    EXPECT_LE(DisplayText(cut).Width(), static_cast<size_t>(std::max(w, 0)));
    const std::string body = cut.ends_with("…") ? cut.substr(0, cut.size() - 3) : cut;
    EXPECT_TRUE(hostile.str().starts_with(body)) << w;
    const size_t slash = body.rfind('\\');
    if (slash != std::string::npos) {
      // The last escape in the cut is whole: \xNN or \uNNNN.
      const std::string_view tail = std::string_view(body).substr(slash);
      EXPECT_TRUE(tail.size() >= (tail[1] == 'u' ? 6u : (tail[1] == 'x' ? 4u : 2u)))
          << w << " " << body;
    }
  }
}

TEST(DisplayTextTest, TruncateCutsToTheWidthWithTheEllipsis) {
  EXPECT_EQ(TruncateDisplay("Creating disk", 80).str(), "Creating disk");
  EXPECT_EQ(TruncateDisplay("Creating disk", 8).str(), "Creatin…");
  EXPECT_EQ(TruncateDisplay("Creating disk", 1).str(), "C");
  EXPECT_EQ(TruncateDisplay("Creating disk", 0).str(), "");
  EXPECT_EQ(TruncateDisplay("数据盘", 4).str(), "数…");
  EXPECT_EQ(TruncateDisplay("x\x1b[2J", 4).str(), "x…");
}

TEST(DisplayTextTest, StylesTakeNoColumnAndACutEndsWhatItKeeps) {
  const Style bold = {kBold};
  const DisplayText row = DisplayText::Painted(true, "▸ evil\x1b", bold) + " rest";
  EXPECT_EQ(row.str(), "\x1b[1m▸ evil\\x1b\x1b[0m rest");
  EXPECT_EQ(row.Width(), 15u);
  EXPECT_EQ(row.Prefix(4).str(), "\x1b[1m▸ ev\x1b[0m");
  EXPECT_EQ(row.Prefix(9).str(), "\x1b[1m▸ evil\x1b[0m");
  EXPECT_EQ(row.Prefix(11).str(), "\x1b[1m▸ evil\\x1b\x1b[0m ");
  EXPECT_EQ(row.Prefix(0).str(), "\x1b[1m\x1b[0m");
  // Nested styles end innermost first.
  const DisplayText nested =
      DisplayText::Painted(true, "a" + DisplayText::Painted(true, "bc", {kFaint}), bold);
  EXPECT_EQ(nested.Prefix(2).str(), "\x1b[1ma\x1b[2mb\x1b[0m\x1b[0m");
  EXPECT_EQ(DisplayText::Painted(false, "a\x1b", bold).str(), "a\\x1b");
  // A painted text joined to another keeps its units: a later cut still ends the style.
  DisplayText joined = "x";
  joined += row;
  EXPECT_EQ(joined.Prefix(3).str(), "x\x1b[1m▸ \x1b[0m");
}

}  // namespace
}  // namespace quorix::term
