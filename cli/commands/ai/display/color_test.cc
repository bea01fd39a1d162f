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
    bool want;
  } cases[] = {
      {true, nullptr, true}, {true, "", true},  // an empty NO_COLOR is no request
      {true, "1", false},    {false, nullptr, false}, {false, "1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorsOn(ColorStyling(c.on, c.no_color)), c.want)
        << c.on << " " << (c.no_color ? c.no_color : "unset");
  }
}

}  // namespace
}  // namespace quorix::cli::ai::color_test
