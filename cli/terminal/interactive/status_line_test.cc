#include "cli/terminal/interactive/status_line.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "cli/terminal/interactive/console_lines.h"
#include "cli/terminal/interactive/spinner.h"
#include "tests/pty/vt_screen.h"

namespace quorix::cli::interactive {
namespace {

using namespace std::chrono_literals;

// What a terminal shows of `bytes`, both streams written to it as one.
std::string Screen(const std::string& bytes) {
  quorix::testing::VtScreen screen(60, 6);
  screen.Feed(bytes);
  return screen.Text();
}

TEST(StatusLineTest, OtherTextStartsOnACleanLineAndTheNextFrameBelowIt) {
  std::ostringstream terminal;
  DrawStatusLine(terminal, ".   discovering available tenants");
  DrawStatusLine(terminal, "..  ab");  // narrower: the erasure still covers the widest
  WriteOnCleanLine([&] { terminal << "Warning: one\n"; });
  EXPECT_EQ(Screen(terminal.str()), "Warning: one");
  DrawStatusLine(terminal, "... ab");
  EXPECT_EQ(Screen(terminal.str()), "Warning: one\n... ab");
  EraseStatusLine();
  EXPECT_EQ(Screen(terminal.str()), "Warning: one");

  // With no line up, neither an erasure nor a write adds anything of its own.
  const size_t length = terminal.str().size();
  EraseStatusLine();
  WriteOnCleanLine([&] { terminal << "Warning: two\n"; });
  EXPECT_EQ(terminal.str().substr(length), "Warning: two\n");
}

TEST(StatusLineTest, AFrameOnAnotherStreamErasesTheOneBefore) {
  std::ostringstream first, second;
  DrawStatusLine(first, ".   one");
  DrawStatusLine(second, ".   two");
  EXPECT_EQ(Screen(first.str()), "");
  EraseStatusLine();
  EXPECT_EQ(Screen(second.str()), "");
}

// Counts a spinner's frames, to wait on them however slow the machine is.
struct Frames {
  std::mutex mu;
  std::condition_variable cv;
  size_t drawn = 0;
  bool WaitFor(size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 60s, [&] { return drawn >= n; });
  }
};

// A running spinner and a warning line from another thread, on one terminal: the warning
// is a line of its own, whole, and the spinner leaves nothing when it stops.
TEST(StatusLineTest, AWarningBesideARunningSpinnerIsALineOfItsOwn) {
  std::ostringstream terminal;
  Frames frames;
  auto stop = StartSpinner(
      {}, {WithSpinnerWriter(terminal), WithSpinnerHiddenCursor(false),
           WithSpinnerSuffix(" discovering available tenants"), [&](SpinnerSettings& s) {
             s.force = true;
             s.interval = 1ms;
             s.on_frame = [&](size_t drawn) {
               {
                 std::lock_guard lock(frames.mu);
                 frames.drawn = drawn;
               }
               frames.cv.notify_all();
             };
           }});
  ASSERT_TRUE(frames.WaitFor(2));
  WarnLine(terminal, {}, "Warning: a bearer token is sent without TLS to 127.0.0.1:1");
  {
    std::unique_lock lock(frames.mu);
    const size_t seen = frames.drawn;
    lock.unlock();
    ASSERT_TRUE(frames.WaitFor(seen + 2));
  }
  stop();
  EXPECT_EQ(Screen(terminal.str()), "Warning: a bearer token is sent without TLS to 127.0.0.1:1");
}

}  // namespace
}  // namespace quorix::cli::interactive
