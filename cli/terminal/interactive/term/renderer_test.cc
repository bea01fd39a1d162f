#include "cli/terminal/interactive/term/renderer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/pty/vt_screen.h"

namespace quorix::cli::term {
namespace {

using quorix::testing::VtScreen;

// Feeds what a renderer wrote to a screen model.
class RendererTest : public ::testing::Test {
 protected:
  void Flush() {
    screen_.Feed(out_.str());
    out_.str("");
  }
  std::ostringstream out_;
  VtScreen screen_{20, 8};
};

TEST_F(RendererTest, InlineRedrawsInPlaceAndErasesWhatALongerFrameLeft) {
  screen_.Feed("$ quorix create\r\n");
  InlineRenderer r(out_);
  r.SetWidth(20);
  r.Draw({"first\nsecond line\nthird"});
  r.Draw({"x\ny"});
  Flush();
  EXPECT_EQ(screen_.Text(), "$ quorix create\nx\ny");
  r.Keep();
  Flush();
  screen_.Feed("$ next");
  EXPECT_EQ(screen_.Text(), "$ quorix create\nx\ny\n$ next");
}

TEST_F(RendererTest, AFrameEndingInANewLineLeavesTheCursorBelowIt) {
  InlineRenderer r(out_);
  r.Draw({"one\ntwo\n"});
  r.Draw({"one\nthree\n"});
  r.Keep();
  Flush();
  screen_.Feed("$");
  EXPECT_EQ(screen_.Text(), "one\nthree\n$");
}

TEST_F(RendererTest, LinesAreCutToTheWidthAndAFullLineKeepsItsLastCharacter) {
  InlineRenderer r(out_);
  r.SetWidth(20);
  r.Draw({"abcdefghijklmnopqrstuvwxyz\n12345678901234567890"});
  r.Draw({"abcdefghijklmnopqrstuvwxyz\n1234567890123456789X"});
  Flush();
  EXPECT_EQ(screen_.Line(0), "abcdefghijklmnopqrst");
  EXPECT_EQ(screen_.Line(1), "1234567890123456789X");
  EXPECT_EQ(screen_.Line(2), "");
  EXPECT_TRUE(screen_.Scrollback().empty());
}

TEST_F(RendererTest, InlineCursorPositionAndErase) {
  screen_.Feed("before\r\n");
  InlineRenderer r(out_);
  r.Draw({"? name: abc\nhelp line", 0, 9});
  Flush();
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorCol(), 9);
  r.Draw({"? name: abcd\nhelp line", 0, 12});
  r.Erase();
  Flush();
  EXPECT_EQ(screen_.Text(), "before");
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorCol(), 0);
}

TEST_F(RendererTest, IdenticalFramesAreNotWrittenAgain) {
  InlineRenderer r(out_);
  r.Draw({"same"});
  const std::string first = out_.str();
  r.Draw({"same"});
  EXPECT_EQ(out_.str(), first);
}

TEST_F(RendererTest, ScreenRendererDrawsFromTheTopAndNeverScrolls) {
  ScreenRenderer r(out_);
  r.SetSize(10, 3);
  r.Draw({"a\nb\nc\nd\ne"});
  Flush();
  EXPECT_EQ(screen_.Text(), "a\nb\nc");
  r.Draw({"a much longer line\nz"});
  Flush();
  EXPECT_EQ(screen_.Text(), "a much lon\nz");
  EXPECT_TRUE(screen_.Scrollback().empty());
}

}  // namespace
}  // namespace quorix::cli::term
