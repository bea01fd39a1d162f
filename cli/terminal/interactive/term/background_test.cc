#include "cli/terminal/interactive/term/background.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorix::cli::term {
namespace {

TEST(ParseBackgroundReportTest, ReadsTheColourOfACompleteReport) {
  struct Case {
    std::string_view reply;
    double r, g, b;
  } cases[] = {
      {"\x1b]11;rgb:0000/0000/0000\x1b\\", 0, 0, 0},
      {"\x1b]11;rgb:ffff/ffff/ffff\x07", 1, 1, 1},
      // One to four digits per channel, each scaled to its own range.
      {"\x1b]11;rgb:f/80/FFFF\x07", 1, 128.0 / 255, 1},
      {"\x1b]11;rgb:2828/2c2c/3434\x1b\\", 0x2828 / 65535.0, 0x2c2c / 65535.0, 0x3434 / 65535.0},
      // Typed keys before the report are skipped.
      {"ab\x1b]11;rgb:0/0/f\x07", 0, 0, 1},
  };
  for (const Case& c : cases) {
    auto rgb = ParseBackgroundReport(c.reply);
    ASSERT_TRUE(rgb.has_value()) << c.reply.substr(1);
    EXPECT_DOUBLE_EQ(rgb->r, c.r) << c.reply.substr(1);
    EXPECT_DOUBLE_EQ(rgb->g, c.g) << c.reply.substr(1);
    EXPECT_DOUBLE_EQ(rgb->b, c.b) << c.reply.substr(1);
  }
}

TEST(ParseBackgroundReportTest, RefusesPartialAndMalformedReports) {
  for (std::string_view reply : {
           std::string_view(""),
           std::string_view("\x1b]11;rgb:0000/0000/0000"),  // not ended yet
           std::string_view("\x1b]11;rgb:0000/0000\x07"),
           std::string_view("\x1b]11;rgb:00000/0/0\x07"),
           std::string_view("\x1b]11;rgb:00/0g/00\x07"), std::string_view("\x1b]11;rgb://\x07"),
           std::string_view("\x1b]11;#000000\x07"),
           std::string_view("\x1b]10;rgb:0/0/0\x07"),  // the foreground's report
       }) {
    EXPECT_FALSE(ParseBackgroundReport(reply).has_value()) << reply.substr(1);
  }
}

TEST(BackgroundLightnessTest, DarkAndLightFollowTheLightness) {
  struct Case {
    Rgb color;
    bool dark;
  } cases[] = {
      {{0, 0, 0}, true},
      {{1, 1, 1}, false},
      {{0x28 / 255.0, 0x2c / 255.0, 0x34 / 255.0}, true},   // a dark grey-blue theme
      {{0xfd / 255.0, 0xf6 / 255.0, 0xe3 / 255.0}, false},  // a cream theme
      {{0.4, 0.4, 0.4}, true},
      {{0.6, 0.6, 0.6}, false},
      {{0, 0, 1}, true},   // blue is dark to the eye
      {{1, 1, 0}, false},  // and yellow light
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDark(c.color), c.dark) << c.color.r << " " << c.color.g << " " << c.color.b;
  }
  EXPECT_DOUBLE_EQ(RelativeLuminance({1, 1, 1}), 1.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance({0, 0, 0}), 0.0);
}

TEST(QueryBackgroundTest, AsksNothingOfAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(QueryBackground(fds[0], fds[1], std::chrono::milliseconds(10)).has_value());
  char c;
  // Nothing was written to the pipe.
  EXPECT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(read(fds[0], &c, 1), 1);
  EXPECT_EQ(c, 'x');
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace quorix::cli::term
