// PtySession: a program run on a pseudo-terminal of its own, for tests of prompts, views and
// whole commands that behave differently on a terminal.
//
// The program is started with the slave side as its standard input, output and error and
// as its controlling terminal, with a window size of the test's choice. The test writes key
// bytes to it, reads back what it drew through a VtScreen, changes the window size (the
// program gets SIGWINCH), sends signals, reads the terminal modes, and waits for the exit.
//
//   auto s = PtySession::Spawn({driver, "select"}, {.cols = 60, .rows = 20});
//   ASSERT_TRUE(s.has_value()) << s.error().Message();
//   ASSERT_TRUE((*s)->WaitForText("Pick one"));
//   (*s)->Send("\x1b[B\r");                 // down, Enter
//   auto status = (*s)->Wait();
//   EXPECT_TRUE(WIFEXITED(*status));
#ifndef QUORIX_TESTS_PTY_PTY_SESSION_H_
#define QUORIX_TESTS_PTY_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "tests/pty/terminal_wait.h"
#include "tests/pty/vt_screen.h"

namespace quorix::testing {

struct PtyOptions {
  int cols = 80;
  int rows = 24;
  /// Extra environment entries ("NAME=value"); they replace inherited ones of that name.
  std::vector<std::string> env = {};
  /// Names removed from the inherited environment.
  std::vector<std::string> unset_env = {};
  /// The working directory ("" keeps the test's).
  std::string cwd = {};
};

/// See the file comment.
class PtySession {
 public:
  using Millis = std::chrono::milliseconds;
  static constexpr Millis kDefaultWait = kTerminalWait;

  /// Starts `argv` (argv[0] a path) on a new pseudo-terminal.
  static Result<std::unique_ptr<PtySession>> Spawn(std::vector<std::string> argv,
                                                   PtyOptions options = {});

  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  /// Kills the program if it still runs and waits for it.
  ~PtySession();

  /// Writes bytes as if typed.
  Status Send(std::string_view bytes);
  /// Reads what the program wrote for up to `wait` (returns early once it has been quiet
  /// for a moment after some output).
  void Pump(Millis wait = Millis(50));
  /// Reads until `done(screen)` holds or `timeout` passes; whether it held.
  bool WaitFor(const std::function<bool(const VtScreen&)>& done, Millis timeout = kDefaultWait);
  /// Reads until some screen line contains `text`.
  bool WaitForText(std::string_view text, Millis timeout = kDefaultWait);
  /// Reads until everything written so far contains `bytes` (escape sequences included).
  bool WaitForOutput(std::string_view bytes, Millis timeout = kDefaultWait);

  /// The screen as drawn so far.
  const VtScreen& screen() const { return screen_; }
  /// Every byte read so far.
  const std::string& output() const { return output_; }

  /// Changes the window size (the program gets SIGWINCH) and the screen's.
  Status Resize(int cols, int rows);
  /// The terminal modes as they are now, or as the program left them once it has ended
  /// (read through the slave side, which this session keeps open while the program runs).
  Result<termios> Modes() const;
  /// The modes the terminal had when the program started.
  const termios& InitialModes() const { return initial_modes_; }

  /// Closes the terminal, as closing its window does: the kernel hangs it up (the
  /// session's leader, the program, gets SIGHUP). What the program writes after it is lost.
  void Hangup();

  pid_t pid() const { return pid_; }
  /// Sends `sig` to the program.
  Status Signal(int sig);
  /// Waits for the program to end, reading its output meanwhile; its wait status.
  /// Errors: it still ran after `timeout`.
  Result<int> Wait(Millis timeout = kDefaultWait);
  /// Whether the program has ended (after Wait).
  bool exited() const { return exited_; }

 private:
  PtySession() = default;
  // Reads once, waiting up to `wait`; whether anything came.
  bool ReadOnce(Millis wait);
  // After the program ended: reads what it wrote to the end.
  void ReadToEnd();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  termios initial_modes_{};
  std::optional<termios> final_modes_;  // as the program left them
  VtScreen screen_{80, 24};
  std::string output_;
};

/// Whether two sets of terminal modes agree in the flags and control characters a
/// terminal session changes (input, output, control and local flags; VMIN, VTIME).
bool SameModes(const termios& a, const termios& b);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_PTY_PTY_SESSION_H_
