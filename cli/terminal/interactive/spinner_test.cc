#include "cli/terminal/interactive/spinner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cli/terminal/interactive/global_switches.h"
#include "tests/pty/vt_screen.h"

namespace quorix::cli::interactive {
namespace {

using namespace std::chrono_literals;

SpinnerOption Forced() {
  return [](SpinnerSettings& s) {
    s.force = true;
    s.interval = 5ms;
  };
}

TEST(SpinnerTest, DrawsTheFramesInOrderAndErasesThemWhenStopped) {
  SetGlobalSwitches({});
  std::ostringstream out;
  auto stop = StartSpinner(
      {WithSpinnerWriter(out), Forced(), WithSpinnerSuffix(" downloading latest version")});
  std::this_thread::sleep_for(60ms);
  stop();
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("\x1b[?25l", 0), 0u);  // the cursor is hidden first
  EXPECT_NE(text.find("\r.   downloading latest version\r..  downloading latest version"
                      "\r... downloading latest version\r .. downloading latest version"),
            std::string::npos);
  EXPECT_NE(text.find("\x1b[?25h"), std::string::npos);
  quorix::testing::VtScreen screen(60, 2);
  screen.Feed(text);
  EXPECT_EQ(screen.Text(), "");  // nothing of the spinner is left
  const size_t length = out.str().size();
  stop();  // a second stop does nothing
  EXPECT_EQ(out.str().size(), length);
}

TEST(SpinnerTest, CursorCanStayVisible) {
  SetGlobalSwitches({});
  std::ostringstream out;
  auto stop = StartSpinner({WithSpinnerWriter(out), Forced(), WithSpinnerHiddenCursor(false)});
  stop();
  EXPECT_EQ(out.str().find("\x1b[?25"), std::string::npos);
}

TEST(SpinnerTest, NoProgressDrawsNothing) {
  SetGlobalSwitches({.no_progress = true});
  std::ostringstream out;
  auto stop = StartSpinner({WithSpinnerWriter(out), Forced()});
  std::this_thread::sleep_for(20ms);
  stop();
  stop();
  EXPECT_EQ(out.str(), "");
  SetGlobalSwitches({});
}

TEST(SpinnerTest, NothingIsDrawnWhenStandardOutputIsNoTerminal) {
  // The test runs with standard output redirected by CTest.
  std::ostringstream out;
  auto stop = StartSpinner({WithSpinnerWriter(out)});
  std::this_thread::sleep_for(20ms);
  stop();
  if (!isatty(1)) {
    EXPECT_EQ(out.str(), "");
  }
}

TEST(SpinnerTest, TheFrames) {
  EXPECT_EQ(SpinnerFrames(), (std::vector<std::string>{".  ", ".. ", "...", " ..", "  .", "   "}));
}

}  // namespace
}  // namespace quorix::cli::interactive
