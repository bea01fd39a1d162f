// The event loop of full-screen and inline views: a model, its messages, and commands.
//
// A view is a Model: Init gives the first commands, Update changes the model for one message
// and gives further commands, View renders the model as text. The model is plain code
// over its own state and an injected clock, so tests drive it by calling Update with
// messages and inspecting the commands it returns; RunProgram drives it on a terminal.
//
// Messages are values of any type (std::any): KeyMsg, MouseMsg and WindowSizeMsg come from
// the loop, everything else from the model's own commands. A Cmd is work the loop does for
// the model and whose result comes back as a message: a task (run on a thread of its own,
// for calls that block), a tick (a timer whose message is made on the loop's thread), or
// Quit.
//
// RunProgram:
//   - reads keys from the input when it is a terminal (in raw mode, so Ctrl+C arrives as a
//     key) and turns SIGINT into the Ctrl+C key while it runs (for an input that is not a
//     terminal); other termination signals restore the terminal and end the process as
//     they would have (see TerminalSession);
//   - sends a WindowSizeMsg at the start and after every resize when the output (or the
//     input) is a terminal;
//   - draws View() after every update, inline below the command line or on the alternate
//     screen, and hides the cursor meanwhile;
//   - after Quit draws the final view once more and leaves it (inline) or leaves the
//     alternate screen, restores the terminal, and returns.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_PROGRAM_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_PROGRAM_H_

#include <any>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/terminal/interactive/term/keys.h"

namespace quorix::cli::term {

/// A message to a model.
using Msg = std::any;

/// A key was pressed.
struct KeyMsg {
  Key key;
};
/// A mouse report (only with mouse reporting on).
struct MouseMsg {
  Mouse mouse;
};
/// The terminal's size, at the start and after each change.
struct WindowSizeMsg {
  int width = 0;
  int height = 0;
};

/// Work for the loop; see the file comment.
class Cmd {
 public:
  using Duration = std::chrono::nanoseconds;

  /// Runs `fn` on a task of its own now; its message goes to Update.
  static Cmd Task(std::function<Msg()> fn) { return Cmd(Kind::kTask, Duration::zero(), fn); }
  /// Runs `fn` on a task of its own after `delay` (a negative delay counts as 0).
  static Cmd TaskAfter(Duration delay, std::function<Msg()> fn) {
    return Cmd(Kind::kTask, delay, std::move(fn));
  }
  /// After `delay`, makes the message with `fn` on the loop's task (`fn` must not block).
  static Cmd Tick(Duration delay, std::function<Msg()> fn) {
    return Cmd(Kind::kTick, delay, std::move(fn));
  }
  /// Ends the loop.
  static Cmd Quit() { return Cmd(Kind::kQuit, Duration::zero(), nullptr); }

  bool IsQuit() const { return kind_ == Kind::kQuit; }
  bool IsTask() const { return kind_ == Kind::kTask; }
  bool IsTick() const { return kind_ == Kind::kTick; }
  /// The wait before the work starts.
  Duration delay() const { return delay_ < Duration::zero() ? Duration::zero() : delay_; }
  /// Does the work (on the calling thread) and returns its message; empty for Quit.
  Msg Run() const { return fn_ ? fn_() : Msg(); }

 private:
  enum class Kind { kTask, kTick, kQuit };
  Cmd(Kind kind, Duration delay, std::function<Msg()> fn)
      : kind_(kind), delay_(delay), fn_(std::move(fn)) {}

  Kind kind_;
  Duration delay_;
  std::function<Msg()> fn_;
};

using Cmds = std::vector<Cmd>;

/// A view driven by messages; see the file comment.
class Model {
 public:
  virtual ~Model() = default;
  /// The commands to start with.
  virtual Cmds Init() = 0;
  /// Changes the model for `msg`; the commands to run next.
  virtual Cmds Update(const Msg& msg) = 0;
  /// The model as text: lines separated by "\n".
  virtual std::string View() const = 0;
};

struct ProgramOptions {
  /// Keys are read from here when it is a terminal (null: no keys).
  std::istream* input = nullptr;
  /// The view is drawn here (required).
  std::ostream* output = nullptr;
  /// Draw on the alternate screen instead of inline (the caller asks the run's
  /// AlternateScreenAllowed, escapes.h).
  bool alt_screen = false;
  /// Report mouse presses, releases, the wheel and motion while a button is held.
  bool mouse_cell_motion = false;
  /// Read keys from `input` even when it is not a terminal (tests feed string streams).
  bool read_any_input = false;
  /// The view can only be left by a key: refuse to start when no keys can come (the input
  /// is not a terminal and read_any_input is off), instead of waiting for ever.
  bool require_keys = false;
};

/// Runs `model` until it quits; see the file comment. Errors: the terminal cannot be set
/// up ("the input is not a terminal" under require_keys), or reading the keys failed.
Status RunProgram(Model& model, const ProgramOptions& options);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_PROGRAM_H_
