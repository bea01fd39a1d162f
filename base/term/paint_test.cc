#include "base/term/paint.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::term {
namespace {

TEST(PaintTest, WritesTheStyleAroundTheTextWhenOn) {
  struct Case {
    const char* name;
    Style style;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"one parameter, ended by the reset", {kYellow}, "warn", "\x1b[33mwarn\x1b[0m"},
      {"several, joined by semicolons", {kBold, kBrightCyan}, "x", "\x1b[1;96mx\x1b[0m"},
      {"an end of its own", {Params{kBold}, Params{kNormalIntensity}}, "b", "\x1b[1mb\x1b[22m"},
      {"a palette colour after bold",
       {Params{kBold} + Foreground256(39), Params{kReset}},
       "# T",
       "\x1b[1;38;5;39m# T\x1b[0m"},
      {"a two-parameter end",
       {Params{kUnderline} + Foreground256(30), Params{kNotUnderlined, kDefaultForeground}},
       "u",
       "\x1b[4;38;5;30mu\x1b[24;39m"},
      {"three-digit parameters",
       {BackgroundRgb(128, 128, 255), Params{kReset}},
       " ",
       "\x1b[48;2;128;128;255m \x1b[0m"},
      {"an empty text is still styled", {kRed}, "", "\x1b[31m\x1b[0m"},
      {"a plain style paints nothing", {}, "as is", "as is"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Paint(true, c.text, c.style), c.want) << c.name;
    EXPECT_EQ(Paint(false, c.text, c.style), c.text) << c.name << ", off";
    std::string out = "before|";
    AppendPainted(out, true, c.text, c.style);
    EXPECT_EQ(out, "before|" + c.want) << c.name << ", appended";
  }
}

TEST(PaintTest, StartAndEndFrameTextDrawnInPieces) {
  const Style strong = {Params{kBold}, Params{kNormalIntensity}};
  std::string out;
  AppendStyleStart(out, true, strong);
  out += "a ";
  AppendPainted(out, true, "b", {Params{kItalic}, Params{kNotItalic}});
  AppendStyleEnd(out, true, strong);
  EXPECT_EQ(out, "\x1b[1ma \x1b[3mb\x1b[23m\x1b[22m");

  std::string off;
  AppendStyleStart(off, false, strong);
  AppendStyleEnd(off, false, strong);
  AppendStyleStart(off, true, Style{});
  AppendStyleEnd(off, true, Style{});
  EXPECT_EQ(off, "");
}

TEST(ParamsTest, KeepsAtMostEightInOrder) {
  const Params joined = Params{1, 2, 3, 4, 5} + Params{6, 7, 8, 9, 10};
  ASSERT_EQ(joined.size(), Params::kMax);
  EXPECT_EQ(joined, (Params{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Paint(true, "", {joined, Params{kReset}}), "\x1b[1;2;3;4;5;6;7;8m\x1b[0m");
}

}  // namespace
}  // namespace quorix::term
