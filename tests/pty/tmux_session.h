// TmuxSession: a program run inside a detached tmux session on a private server, for a few
// end-to-end checks through a real terminal emulator (send-keys, capture-pane).
//
// Each session has its own server socket (tmux -L) and an empty configuration. The pane
// stays after the program ends (a shell waits in it), so the final screen can be read;
// the exit status is written as one line below the program's output. The server is killed
// when the session object goes.
#ifndef QUORIX_TESTS_PTY_TMUX_SESSION_H_
#define QUORIX_TESTS_PTY_TMUX_SESSION_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "tests/pty/terminal_wait.h"

namespace quorix::testing {

/// See the file comment.
class TmuxSession {
 public:
  using Millis = std::chrono::milliseconds;

  /// Whether a tmux program can be found on PATH.
  static bool Available();

  /// Starts `argv` in a new session of `cols` × `rows` cells; `env` entries
  /// ("NAME=value") are set for the program.
  static Result<std::unique_ptr<TmuxSession>> Start(const std::vector<std::string>& argv, int cols,
                                                    int rows,
                                                    const std::vector<std::string>& env = {});
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  ~TmuxSession();

  /// tmux key names ("Down", "Enter", "C-c", "Escape") sent one after another.
  Status SendKeys(const std::vector<std::string>& keys);
  /// Text typed literally.
  Status SendText(std::string_view text);
  /// The pane's visible text (capture-pane -p), trailing blank lines removed.
  Result<std::string> Capture();
  /// Captures until the text contains `needle`; whether it did within `timeout`.
  bool WaitForText(std::string_view needle, Millis timeout = kTerminalWait);
  /// The program's exit status once it ended (nothing while it runs).
  Result<std::optional<int>> ExitStatus();
  /// Waits for the program to end; its exit status.
  Result<int> Wait(Millis timeout = kTerminalWait);

 private:
  TmuxSession() = default;
  Result<std::string> Tmux(const std::vector<std::string>& args);

  std::string socket_;
  std::string config_;
};

/// Runs a program (argv[0] looked up on PATH) and returns its standard output; an exit
/// status other than 0 is an error holding its standard error.
Result<std::string> RunProgramCapture(const std::vector<std::string>& argv);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_PTY_TMUX_SESSION_H_
