// LineRun: one run of a command, and the context it runs in, handed on and never installed.
//
// ExecuteLine makes one from the line it runs: the context of the run (the root's, or the
// one the caller hands, with the walked line, WithLine), the context the command it runs
// reads through GetContext while the run lasts. A step of the run adds what it makes for the
// steps after it to the run's context (Extend: the default pre-run's dependencies), never to
// a command's. When the run ends, every command reads the context it read before, and the
// run's context as it ended goes back in ExecuteResult (what the run decided, such as the
// profile it chose). The run parses its command's flags into a set of its own, the flags in
// the command's scope (flag_scope.h), which the steps read as Command::RunFlags: the same
// Flag objects the tree's sets hold, so the parse's values and marks are on those too, and
// a tree runs one line.
//
// A help shown outside its command's run is a showing, a LineRun of that command in the
// context it is shown in; the help function reads it as a run's steps do. Within a run (the
// `help` command's topic) it is shown in that run's context, so that what the help files
// for the end of the run (a failed pager's warning) reaches the run's end:
//
//   LineRun showing(*RunOf(help), topic);
//   topic.Help();  // topic.GetContext() is the help run's context
//
// A tree runs one line (execute.h); showings nest within its run (a help shown in a run): the
// innermost of a command is the one its GetContext reads. A LineRun lives on the stack of its
// caller; it ends, in the reverse order of starting, when it is destroyed.
#ifndef QUORIX_CLI_CORE_LINE_RUN_H_
#define QUORIX_CLI_CORE_LINE_RUN_H_

#include <optional>

#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli {

/// A run of one command in its own context; see the file comment.
class LineRun {
 public:
  /// Starts a run of `command` in `ctx` on its tree.
  LineRun(Command& command, Context ctx);
  /// Starts a showing of `command` within the run `within` in progress on its tree: in the
  /// context of that run (its call context, where a help files its warnings, among it).
  LineRun(const LineRun& within, Command& command);
  /// Ends the run: the run it started within, if any, is the innermost again. A run ends
  /// while none that began after it on its tree lasts; one that ends before them, a fault of
  /// the program, stops it with a message.
  ~LineRun();
  LineRun(const LineRun&) = delete;
  LineRun& operator=(const LineRun&) = delete;

  /// The run's context: the one it started with and what its steps added.
  const Context& RunContext() const { return ctx_; }
  /// Makes `ctx`, derived from RunContext(), the run's context for the steps that follow.
  void Extend(Context ctx) { ctx_ = std::move(ctx); }
  /// Parses `args` into the run's own set of its command's flags in scope, which its steps
  /// then read as Command::RunFlags (nothing is parsed where the command parses no flags).
  Status ParseFlags(Args args);

 private:
  friend class Command;
  friend class CommandRun;
  friend class Execution;
  // The set the run parsed its command's flags into (CommandRun::RunFlags); asked before
  // the run parsed them, a fault of the program: it stops with a message.
  flags::FlagSet& Parsed();
  Command* command_;
  Context ctx_;
  // The set the run parsed its command's flags into (Command::RunFlags), once it has.
  std::optional<flags::FlagSet> flags_;
  LineRun* outer_;  // the run or showing this one started within, on the same tree
};

/// The innermost run of `cmd` in progress, or null when none is.
LineRun* RunOf(const Command& cmd);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_LINE_RUN_H_
