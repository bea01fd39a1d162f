#include "cli/operationwait/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::cli::operationwait {
namespace {

using namespace std::chrono_literals;

const RenderConstants kC = DefaultRenderConstants();

TEST(RenderConstantsTest, FramesAndGlyphsAreTheFixedCodePoints) {
  const std::vector<std::u32string> frames = {
      U"\u2808\u2801", U"\u2808\u2811", U"\u2808\u2831", U"\u2808\u2871", U"\u2880\u2871",
      U"\u2884\u2871", U"\u2884\u2871", U"\u2886\u2871", U"\u288E\u2871", U"\u288E\u2870",
      U"\u288E\u2860", U"\u288E\u2840", U"\u288E\u2801", U"\u280E\u2801", U"\u280A\u2801"};
  ASSERT_EQ(kC.spinner_frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string utf8;
    for (char32_t c : frames[i]) {
      // Every braille code point is three UTF-8 bytes: E2 A0..A3 80..BF.
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    EXPECT_EQ(kC.spinner_frames[i], utf8) << "frame " << i;
  }
  EXPECT_EQ(kC.bar_glyphs,
            (std::vector<std::string>{"\u2595", " ", "\u258F", "\u258E", "\u258D", "\u258C",
                                      "\u258B", "\u258A", "\u2589", "\u2588", "\u258F"}));
  EXPECT_EQ(kC.finished_tickmark, "\u2713");
  EXPECT_EQ(kC.ellipsis, "\u2026");
  EXPECT_EQ(kC.color_styles.progress, term::Style{33});
  EXPECT_EQ(kC.color_styles.spinner, term::Style{33});
  EXPECT_EQ(kC.color_styles.tick, term::Style{32});
}

TEST(TruncateToWidthTest, CutsWithAnEllipsisWhenThereIsRoom) {
  EXPECT_EQ(TruncateToWidth("Creating disk", 20), "Creating disk");
  EXPECT_EQ(TruncateToWidth("Creating disk", 13), "Creating disk");
  EXPECT_EQ(TruncateToWidth("Creating disk", 5), "Crea…");
  EXPECT_EQ(TruncateToWidth("Creating disk", 2), "C…");
  EXPECT_EQ(TruncateToWidth("Creating disk", 1), "C");
  EXPECT_EQ(TruncateToWidth("Creating disk", 0), "");
  EXPECT_EQ(TruncateToWidth("✓✓✓✓", 3), "✓✓…");
  // Wide characters take two columns and are never split.
  EXPECT_EQ(TruncateToWidth("创建磁盘", 8), "创建磁盘");
  EXPECT_EQ(TruncateToWidth("创建磁盘", 5), "创建…");
  EXPECT_EQ(TruncateToWidth("创建磁盘", 4), "创…");
  EXPECT_EQ(TruncateToWidth("创建磁盘", 1), "");
}

TEST(WrapToWidthTest, LinesOfTheWidthUpToTheirNumberTheLastCut) {
  const struct {
    const char* text;
    int w;
    int max_lines;
    std::vector<std::string> lines;
  } cases[] = {
      {"next try in 3s", 20, 3, {"next try in 3s"}},
      {"next try in 3s", 5, 3, {"next ", "try i", "n 3s"}},
      {"next try in 3s", 5, 2, {"next ", "try …"}},
      {"next try", 4, 2, {"next", " try"}},
      {"next try", 4, 1, {"nex…"}},
      // Wide characters take two columns and are never split.
      {"创建磁盘", 3, 3, {"创", "建", "磁…"}},
      {"创建磁盘", 3, 4, {"创", "建", "磁", "盘"}},
      {"", 10, 3, {}},
      {"next", 1, 3, {}},
      {"next", 10, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapToWidth(c.text, c.w, c.max_lines), c.lines)
        << c.text << " " << c.w << " " << c.max_lines;
  }
}

TEST(SanitizeDescriptionTest, OneLineWithoutCarriageReturns) {
  EXPECT_EQ(SanitizeDescription("Creating disk\nstep two\nthree"), "Creating disk…");
  EXPECT_EQ(SanitizeDescription("\nhidden"), "…");
  EXPECT_EQ(SanitizeDescription("a\rb\r"), "ab");
  EXPECT_EQ(SanitizeDescription("plain"), "plain");
}

TEST(FormatDurationTest, WholeSecondsLargestUnitFirst) {
  const struct {
    std::chrono::nanoseconds d;
    std::string text;
  } cases[] = {
      {0s, "0s"},        {45s, "45s"},  {120s, "2m0s"}, {3605s, "1h0m5s"},
      {3600s, "1h0m0s"}, {-5s, "0s"},   {1500ms, "2s"}, {2499ms, "2s"},
      {59500ms, "1m0s"}, {500ms, "1s"}, {499ms, "0s"},  {90000s, "25h0m0s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.d), c.text) << c.d.count();
}

TEST(FormatTimeSuffixTest, ElapsedAndEstimate) {
  const Timestamp now(1000s);
  EXPECT_EQ(FormatTimeSuffix(std::nullopt, Timestamp(1020s), now), "");
  EXPECT_EQ(FormatTimeSuffix(Timestamp(995s), std::nullopt, now), "elapsed 5s");
  EXPECT_EQ(FormatTimeSuffix(Timestamp(995s), Timestamp(1020s), now), "elapsed 5s, eta 20s");
  EXPECT_EQ(FormatTimeSuffix(Timestamp(995s), Timestamp(990s), now), "elapsed 5s, eta 0s");
  EXPECT_EQ(FormatElapsedOnly(Timestamp(988s), now), "elapsed 12s");
}

TEST(RenderPlainBarTest, FullPartialAndEmptyCells) {
  const auto& g = kC.bar_glyphs;
  const struct {
    int w;
    double f;
    std::string bar;
  } cases[] = {
      {12, 0.3, "▕███       ▏"},
      {12, 0.35, "▕███▌      ▏"},
      {12, 0.99, "▕█████████▉▏"},
      {5, 0.5, "▕█▌ ▏"},
      {7, 0.3, "▕█▌   ▏"},
      {12, 0.0, "▕          ▏"},
      {12, 1.0, "▕██████████▏"},
      {12, 1.7, "▕██████████▏"},
      {12, -1.0, "▕          ▏"},
      {12, 0.001, "▕▏         ▏"},  // a sliver shows as the thinnest level
      {2, 0.5, "▕▏"},
      {1, 0.5, "▌"},
      {1, 0.0, " "},
      {1, 1.0, "█"},
      {0, 0.5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderPlainBar(c.w, c.f, g), c.bar) << c.w << " " << c.f;
}

TEST(BuildLineWithBarTest, TheExamplesOfTheDisplay) {
  EXPECT_EQ(BuildLineWithBar(80, "⢎⡱ 3/10 30%", RenderPlainBar(12, 0.3, kC.bar_glyphs),
                             "Creating disk", "elapsed 5s, eta 20s"),
            "⢎⡱ 3/10 30%:▕███       ▏Creating disk elapsed 5s, eta 20s");
  EXPECT_EQ(BuildLineWithBar(80, "✓  10/10 100%", "", "Creating disk", "elapsed 12s"),
            "✓  10/10 100%: Creating disk elapsed 12s");
  EXPECT_EQ(BuildLineWithBar(80, "⢎⡱", "", "Creating disk", "elapsed 5s"),
            "⢎⡱: Creating disk elapsed 5s");
  EXPECT_EQ(BuildLineWithBar(30, "⢎⡱ 3/10 30%", RenderPlainBar(7, 0.3, kC.bar_glyphs),
                             "Creating disk", "elapsed 5s"),
            "⢎⡱ 3/10 30%:▕█▌   ▏ elapsed 5s");
  EXPECT_EQ(BuildLineWithBar(80, "", "", "Creating disk", ""), "Creating disk");
  EXPECT_EQ(BuildLineWithBar(10, "label", "", "a long text", "tail"), "label:  t…");
  EXPECT_EQ(BuildLineWithBar(0, "label", "", "text", ""), "");
}

TEST(BarWidthTest, ByLineWidth) {
  EXPECT_EQ(BarWidth(19), 5);
  EXPECT_EQ(BarWidth(20), 7);
  EXPECT_EQ(BarWidth(39), 7);
  EXPECT_EQ(BarWidth(40), 12);
}

StepSnapshot Running(std::string d, int started) {
  return {std::move(d), Timestamp(std::chrono::seconds(started)), std::nullopt, std::nullopt};
}
StepSnapshot Finished(std::string d, int started, int finished) {
  return {std::move(d), Timestamp(std::chrono::seconds(started)),
          Timestamp(std::chrono::seconds(finished)), std::nullopt};
}
std::vector<std::string> Names(const std::vector<StepSnapshot>& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps) out.push_back(s.description);
  return out;
}

TEST(SelectStepsTest, RunningStepsWinTheRoomAndRecentFinishedOnesFillIt) {
  const std::vector<StepSnapshot> steps = {
      Finished("f1", 1, 10), Running("r2", 5),      Finished("f2", 1, 20), Running("r1", 3),
      Finished("f3", 1, 30), Finished("f4", 1, 40), Running("r3", 7),
  };
  EXPECT_EQ(Names(SelectSteps(steps, 5)), (std::vector<std::string>{"f3", "f4", "r1", "r2", "r3"}));
  EXPECT_EQ(Names(SelectSteps(steps, 2)), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(Names(SelectSteps(steps, 3)), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(Names(SelectSteps(steps, 0)), std::vector<std::string>{});
  EXPECT_EQ(Names(SelectSteps(steps, 100)),
            (std::vector<std::string>{"f1", "f2", "f3", "f4", "r1", "r2", "r3"}));
}

TEST(SelectStepsTest, EqualTimesAreOrderedByDescription) {
  const std::vector<StepSnapshot> steps = {Running("b", 5), Running("a", 5), Finished("y", 1, 9),
                                           Finished("x", 1, 9)};
  // Finished ones with equal times: "x" before "y" in the latest-first order, so the one
  // kept for a single free line is "x".
  EXPECT_EQ(Names(SelectSteps(steps, 3)), (std::vector<std::string>{"x", "a", "b"}));
  EXPECT_EQ(Names(SelectSteps(steps, 4)), (std::vector<std::string>{"y", "x", "a", "b"}));
}

TEST(FinishedMarkTest, PaddedToTheFrame) {
  EXPECT_EQ(FinishedMark("⢎⡱"), "✓ ");
  EXPECT_EQ(FinishedMark("x"), "✓");
  EXPECT_EQ(FinishedMark(""), "✓");
  EXPECT_EQ(FinishedMark("abcd"), "✓   ");
}

TEST(ColorizeRangeTest, Ranges) {
  const term::Style yellow = {33};
  EXPECT_EQ(ColorizeRange("⢎⡱ text", 0, 2, yellow), "\x1b[33m⢎⡱\x1b[0m text");
  EXPECT_EQ(ColorizeRange("abc", -3, 1, yellow), "\x1b[33ma\x1b[0mbc");
  EXPECT_EQ(ColorizeRange("abc", 1, 10, yellow), "a\x1b[33mbc\x1b[0m");
  EXPECT_EQ(ColorizeRange("abc", 3, 1, yellow), "abc");
  EXPECT_EQ(ColorizeRange("abc", 0, 0, yellow), "abc");
  EXPECT_EQ(ColorizeRange("abc", 0, 2, {}), "abc");
  EXPECT_EQ(ColorizeRange("a;b", 0, 1, {1, 32}), "\x1b[1;32ma\x1b[0m;b");
}

TEST(PadLineTest, PlainAndStyledLines) {
  EXPECT_EQ(PadLine("ab", 5, " "), "ab   ");
  EXPECT_EQ(PadLine("abcdef", 3, " "), "abc");
  EXPECT_EQ(PadLine("\x1b[33mab\x1b[0m", 4, "."), "\x1b[33mab\x1b[0m..");
  EXPECT_EQ(PadLine("\x1b[33mabcdef\x1b[0m", 4, "."), "\x1b[33mabcdef\x1b[0m");
  EXPECT_EQ(PadLine("ab", 0, " "), "ab");
  EXPECT_EQ(VisibleLen("\x1b[33m✓\x1b[0m\xff"), 2u);
}

}  // namespace
}  // namespace quorix::cli::operationwait
