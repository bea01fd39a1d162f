#include "cli/commands/ambrel/chat_theme.h"

#include <gtest/gtest.h>

namespace quorix::cli::ambrel {
namespace {

constexpr term::Rgb kBlack{0, 0, 0};
constexpr term::Rgb kWhite{1, 1, 1};
constexpr term::Rgb kSolarizedLight{0xfd / 255.0, 0xf6 / 255.0, 0xe3 / 255.0};

TEST(ChooseChatStyleTest, ColourAndPaletteFollowTheTerminal) {
  struct Case {
    const char* name;
    ChatTerminal terminal;
    bool color;
    Palette palette;
  } cases[] = {
      {"dark background", {.output_is_terminal = true, .background = kBlack}, true, Palette::kDark},
      {"light background",
       {.output_is_terminal = true, .background = kWhite},
       true,
       Palette::kLight},
      {"cream background",
       {.output_is_terminal = true, .background = kSolarizedLight},
       true,
       Palette::kLight},
      {"no answer", {.output_is_terminal = true}, true, Palette::kDark},
      {"not a terminal",
       {.output_is_terminal = false, .background = kWhite},
       false,
       Palette::kLight},
      {"colour off", {.output_is_terminal = true, .color_on = false}, false, Palette::kDark},
  };
  for (const Case& c : cases) {
    const MarkdownStyle style = ChooseChatStyle(c.terminal);
    EXPECT_EQ(style.color, c.color) << c.name;
    if (style.color) {
      EXPECT_EQ(style.palette, c.palette) << c.name;
    }
  }
}

TEST(ChooseChatStyleTest, WrapsAtTheTerminalWidthElse140) {
  EXPECT_EQ(ChooseChatStyle({.output_is_terminal = true, .cols = 72}).wrap, 72);
  EXPECT_EQ(ChooseChatStyle({.output_is_terminal = true, .cols = 0}).wrap, 140);
  EXPECT_EQ(ChooseChatStyle({}).wrap, 140);
}

}  // namespace
}  // namespace quorix::cli::ambrel
