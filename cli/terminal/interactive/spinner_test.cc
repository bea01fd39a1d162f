#include "cli/terminal/interactive/spinner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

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

// Counts the frames a spinner has drawn, for waiting on them however slow the machine is.
class FrameCounter {
 public:
  SpinnerOption Option() {
    return [this](SpinnerSettings& s) {
      s.on_frame = [this](size_t drawn) {
        {
          std::lock_guard lock(mu_);
          drawn_ = drawn;
        }
        cv_.notify_all();
      };
    };
  }
  // Whether `n` frames were drawn before a deadline that only a stuck spinner reaches.
  bool WaitFor(size_t n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 60s, [&] { return drawn_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  size_t drawn_ = 0;
};

TEST(SpinnerTest, DrawsTheFramesInOrderAndErasesThemWhenStopped) {
  std::ostringstream out;
  FrameCounter frames;
  auto stop = StartSpinner({}, {WithSpinnerWriter(out), Forced(),
                                WithSpinnerSuffix(" downloading latest version"), frames.Option()});
  // Every frame once and the first again: the frames go round.
  EXPECT_TRUE(frames.WaitFor(7));  // stop() still runs, before `frames` goes
  stop();
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("\x1b[?25l", 0), 0u);  // the cursor is hidden first
  EXPECT_NE(text.find("\x1b[?25l\r.   downloading latest version"
                      "\r..  downloading latest version"
                      "\r... downloading latest version\r .. downloading latest version"
                      "\r  . downloading latest version\r    downloading latest version"
                      "\r.   downloading latest version"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\x1b[?25h"), std::string::npos);
  quorix::testing::VtScreen screen(60, 2);
  screen.Feed(text);
  EXPECT_EQ(screen.Text(), "");  // nothing of the spinner is left
  const size_t length = out.str().size();
  stop();  // a second stop does nothing
  EXPECT_EQ(out.str().size(), length);
}

TEST(SpinnerTest, CursorCanStayVisible) {
  std::ostringstream out;
  auto stop = StartSpinner({}, {WithSpinnerWriter(out), Forced(), WithSpinnerHiddenCursor(false)});
  stop();
  EXPECT_EQ(out.str().find("\x1b[?25"), std::string::npos);
}

TEST(SpinnerTest, NoProgressDrawsNothing) {
  std::ostringstream out;
  auto stop = StartSpinner({.no_progress = true}, {WithSpinnerWriter(out), Forced()});
  std::this_thread::sleep_for(20ms);
  stop();
  stop();
  EXPECT_EQ(out.str(), "");
}

TEST(SpinnerTest, NothingIsDrawnWhenStandardOutputIsNoTerminal) {
  // The test runs with standard output redirected by CTest.
  std::ostringstream out;
  auto stop = StartSpinner({}, {WithSpinnerWriter(out)});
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
