#include "cli/commands/ai/display/color.h"

#include <gtest/gtest.h>

#include "cli/commands/ai/display/testing/color_styling.h"

namespace quorix::cli::ai::color_test {
namespace {

using testing::ColorStyling;

TEST(ColorTest, SwitchAndNoColorDecide) {
  struct Case {
    bool on;
    const char* no_color;
    std::string want;
  } cases[] = {
      {true, nullptr, "\x1b[32mup\x1b[0m"},
      {true, "", "\x1b[32mup\x1b[0m"},  // an empty NO_COLOR is no request
      {true, "1", "up"},
      {false, nullptr, "up"},
      {false, "1", "up"},
  };
  for (const Case& c : cases) {
    const bool on = ColorsOn(ColorStyling(c.on, c.no_color));
    EXPECT_EQ(on, c.want != "up") << c.on << " " << (c.no_color ? c.no_color : "unset");
    EXPECT_EQ(Colorize("up", Color::kGreen, on), c.want)
        << c.on << " " << (c.no_color ? c.no_color : "unset");
  }
}

TEST(ColorTest, CodesOfEachColor) {
  EXPECT_EQ(Colorize("x", Color::kRed, true), "\x1b[31mx\x1b[0m");
  EXPECT_EQ(Colorize("x", Color::kYellow, true), "\x1b[33mx\x1b[0m");
  EXPECT_EQ(Colorize("x", Color::kBrightBlack, true), "\x1b[90mx\x1b[0m");
}

}  // namespace
}  // namespace quorix::cli::ai::color_test
