// TerminalSession: raw mode and screen modes that are always undone.
//
// A prompt or a full-screen view changes the terminal: the input leaves line mode (keys
// arrive one by one, Ctrl+C as a byte instead of a signal), the cursor is hidden, the
// alternate screen or mouse reporting is switched on. A session records how to undo all of
// it and undoes it when it ends, on every way out:
//   - End() or the destructor (normal return, error paths, unwinding);
//   - a termination or fault signal (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV,
//     SIGBUS, SIGFPE, SIGILL) that arrives while the session is open: the handler writes
//     the undo sequence, restores the saved terminal modes, and lets the signal take the
//     course it had before (by default the process ends by that signal).
// On every one of them the modes are put back only from the terminal's foreground group
// (RestoreTerminalModes, base/terminal_modes.h): a job in the background leaves them to the
// shell, and a termination signal ends it there as in the foreground, its handler running
// with the stop signals blocked (EndingHandlerMask, base/signal_chain.h).
// The handlers are installed only while at least one session is open or a route is set;
// on the normal path of a program nothing is installed. A signal that was ignored when the
// first session began stays ignored.
//
// SignalRoute hands chosen signals to an event loop instead: while a route is set, each of
// its signals writes one byte (the signal number) to a pipe that the loop watches.
//
//   auto session = TerminalSession::Begin({.input_fd = 0, .raw = true, .output = &out,
//                                          .enter = "\x1b[?25l", .leave = "\x1b[?25h"});
//   if (!session) return Fail(session.error());
//   ...                      // keys are read raw; the cursor is hidden
//   (*session)->End();       // or just return: the destructor ends it
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_SESSION_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_SESSION_H_

#include <termios.h>

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorix::cli::term {

/// See the file comment.
class TerminalSession {
 public:
  struct Options {
    /// The terminal whose modes change; -1 (or a non-terminal) for none.
    int input_fd = -1;
    /// Put `input_fd` into raw mode (no echo, no line editing, no signals from keys;
    /// output processing stays on, so "\n" still starts a new line).
    bool raw = false;
    /// Where `enter` and `leave` are written on the normal path (may be null).
    std::ostream* output = nullptr;
    /// The file under `output`, written by the signal handler; -1 for none.
    int output_fd = -1;
    /// Written when the session begins (hide the cursor, enter the alternate screen…).
    std::string enter = {};
    /// Written when the session ends, also from a signal handler (at most 255 bytes).
    std::string leave = {};
  };

  /// Opens a session. Errors: the terminal modes cannot be read or set.
  static Result<std::unique_ptr<TerminalSession>> Begin(Options options);

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  /// Ends the session (see End).
  ~TerminalSession();

  /// Writes `leave`, restores the saved terminal modes and forgets the session; later
  /// calls do nothing.
  void End();

  /// Whether the input was put into raw mode.
  bool raw() const { return raw_; }

 private:
  TerminalSession() = default;

  Options options_;
  termios saved_{};
  bool raw_ = false;
  int slot_ = -1;  // the signal handler's record of this session, -1 once ended
};

/// See the file comment. Routes are not nested per signal: the newest route of a signal wins
/// until it is removed.
class SignalRoute {
 public:
  /// While alive, each of `signals` writes its number as one byte to `write_fd`.
  SignalRoute(std::initializer_list<int> signals, int write_fd);
  SignalRoute(const SignalRoute&) = delete;
  SignalRoute& operator=(const SignalRoute&) = delete;
  ~SignalRoute();

 private:
  std::vector<int> signals_;
};

/// The raw form of `modes` that TerminalSession uses (exposed for tests).
termios RawModes(const termios& modes);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_SESSION_H_
