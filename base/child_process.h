// Starting a child program and waiting for its end: the one runner of every program the
// client starts (the help pager, the editor, the browser opener, terraform, kubectl, brew).
//
//   ChildOptions run{.argv = {"terraform", "init"}, .env = env, .dir = workspace};
//   run.stdin_from = ChildInput::kNull;
//   run.stdout_to = ChildOutput::kRead;
//   run.on_stdout = AppendChunksTo(text);
//   Result<ChildExit> exit = RunChild(run);
//   if (!exit) return Fail(exit.error());                        // not found, cancelled, …
//   if (!exit->Success()) return Fail(exit->Text());             // "exit status 3"
//
// The program is run by argument vector, never through a shell, in the environment it is
// handed (ExecBlock), a name found by LookPath along that environment's PATH, a relative
// path from this process's folder (whatever folder the child is given). Each standard
// stream is this process's, or /dev/null, or a pipe the runner feeds or reads while it
// waits; the child gets no other descriptor. The wait is the one wait on descriptors
// (base/net/wait.h), the child's end watched on a pidfd beside its pipes, and survives
// EINTR. While it waits, the child is registered for the
// termination signals to end it first (base/waited_children.h). A child that owns the
// terminal (a pager, an editor) stays in this process's group, the terminal's foreground
// group, and has SIGINT and SIGQUIT to itself, this process ignoring them until it ends;
// any other child is in a process group of its own, so that the ending signal and the kill
// reach what it starts in turn (the real program behind a shim); it must not read the
// terminal (in a background group that stops it), which only a child that owns it does.
// No child outlives this process, whatever ends it (SIGKILL too, which no handler sees):
// each is killed by the kernel when the thread that started it ends (the parent-death
// signal, set between the fork and the program), and that thread is the one that waits for
// it until it is reaped. Nor does what such a child starts: a child that owns the terminal
// leaves it in the job's group, which the job's kill reaches, and the group of any other
// child is led by its warden, a fork of this process that kills the whole group once this
// process has ended, however it ended (its pipe from this process closes then).
#ifndef QUORIX_BASE_CHILD_PROCESS_H_
#define QUORIX_BASE_CHILD_PROCESS_H_

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/error.h"
#include "base/result.h"

namespace quorix {

/// Where the child's standard input comes from.
enum class ChildInput {
  kInherit,  // this process's
  kNull,     // /dev/null
  kFeed,     // ChildOptions::input, written while the child runs
};

/// Where one of the child's standard outputs goes.
enum class ChildOutput {
  kInherit,     // this process's
  kRead,        // a pipe, read while the child runs, each chunk handed to its callback
  kWithStdout,  // standard error only: into standard output's pipe (kRead there)
};

/// The signals the child starts with.
enum class ChildSignals {
  kInherit,  // this thread's mask and the signals this process ignores (exec resets handlers)
  kListed,   // none blocked, ChildOptions::default_signals at their default action
  kAll,      // none blocked, every signal at its default action
};

struct ChildOptions {
  /// The program and its arguments: argv[0] a path (a relative one from this process's
  /// folder) or a name looked up along the PATH of `env`.
  std::vector<std::string> argv;
  /// The program's path when a caller found it already; argv[0] is then only what the
  /// child is told its name is.
  std::string program;
  /// The whole environment the child gets.
  Environment env;
  /// The working folder; empty keeps this process's.
  std::string dir;
  ChildInput stdin_from = ChildInput::kInherit;
  /// What kFeed writes. The child may stop reading it: the rest is dropped, and this
  /// process ignores SIGPIPE while it feeds.
  std::string_view input;
  ChildOutput stdout_to = ChildOutput::kInherit;
  ChildOutput stderr_to = ChildOutput::kInherit;
  /// Given each chunk read from a kRead stream; what has no callback is read and dropped.
  std::function<void(std::string_view)> on_stdout;
  std::function<void(std::string_view)> on_stderr;
  ChildSignals signals = ChildSignals::kInherit;
  std::vector<int> default_signals;
  /// The child takes the terminal and its keys (a pager, an editor): it stays in this
  /// process's group, until it ends this process ignores SIGINT and SIGQUIT, which the
  /// terminal sends the child too, and the child gets both at their default action. A
  /// child that does not own the terminal must not read it: in a group of its own it would
  /// be stopped (SIGTTIN).
  bool owns_terminal = false;
  /// Asked at most 50 ms apart while the child runs; true kills it (SIGKILL, to its whole
  /// group where it is in one of its own). The run then ends once the child is gone, whatever
  /// children of its own that left its group still hold its output.
  std::function<bool()> cancelled;
  /// The most time the child may take, counted while this process waits for it: past it
  /// the child is killed as a cancelled one is, and the run fails (ChildTimedOut). A stop
  /// of this process (the suspend key; its children are stopped with it) does not count,
  /// nor, beyond a moment, a wait for the processor on a busy machine. None: no bound.
  std::optional<std::chrono::milliseconds> time_limit;
  /// Set: the run ends once the child has exited and its output is whole, whatever
  /// children of its own (a version manager's, a wrapper's) still hold its pipes. From the
  /// child's exit its pipes are read on for at most this long, until output_whole says
  /// the output is whole or the pipes close; then what is left of the child's group is
  /// killed, and the time limit counts no more. None: the pipes are read to their end.
  std::optional<std::chrono::milliseconds> read_after_exit;
  /// With read_after_exit: asked once the child has exited and after each read from then
  /// on; true ends the read there. None: the read goes on until the pipes close or
  /// read_after_exit has passed.
  std::function<bool()> output_whole;
};

/// How the child ended.
struct ChildExit {
  /// The exit status, when it exited.
  std::optional<int> exit_status;
  /// The signal that ended it, else 0.
  int signal = 0;

  /// It exited with status 0.
  bool Success() const { return exit_status == 0; }
  /// "exit status 3", "signal: killed".
  std::string Text() const;
};

/// The kind of a run's failure where the program was not found; the look-up's error is its
/// cause (of kind RelativePathEntry where the program lies only in such a folder).
struct ChildNotFound : ErrorKind {};

/// The kind of a run's failure where the program could not be started.
struct ChildStartError : ErrorKind {
  /// Why: the error number of the fork, or of the child's setup or exec.
  int error_number = 0;
};

/// The kind of a run's failure where ChildOptions::cancelled stopped the child.
struct ChildCancelled : ErrorKind {};

/// The kind of a run's failure where the child ran past ChildOptions::time_limit and was
/// killed.
struct ChildTimedOut : ErrorKind {};

/// Runs the program to its end. Fails when it is not found ("executable file not found in
/// $PATH", or the look-up's refusal: ChildNotFound), cannot be started ("cannot start: no
/// such file or directory": ChildStartError), was cancelled ("context canceled":
/// ChildCancelled), ran past its time limit ("did not end within 5 s": ChildTimedOut) or
/// cannot be waited for; any other end of a child that ran is a result.
Result<ChildExit> RunChild(const ChildOptions& options);

/// An on_stdout or on_stderr that writes each chunk to `out`.
std::function<void(std::string_view)> WriteChunksTo(std::ostream& out);

/// An on_stdout or on_stderr that keeps the whole output in `text`.
std::function<void(std::string_view)> AppendChunksTo(std::string& text);

}  // namespace quorix

#endif  // QUORIX_BASE_CHILD_PROCESS_H_
