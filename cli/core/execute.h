// The execution: how a command line runs on a command tree.
//
//   root.SetArgs({"compute", "disk", "get", "d1"});
//   ResolvedLine line = ResolveRun(root);      // the line walked once (walk.h)
//   ExecuteResult r = ExecuteLine(root, std::move(line));
//   r.command;   // compute disk get
//   r.status;    // what its steps returned
//
// ResolveRun walks the line a run runs, so that the entry reads the same walk before the
// run, and ExecuteLine runs it. The run applies what the walk found (the flags parsed on
// the way), makes a LineRun of the command reached (line_run.h), parses the command's
// flags into the run's own set (errors go through the nearest flag-error function), shows
// help for --help or for a command that cannot run, checks the positional arguments, then
// runs the steps in this order: the persistent pre-run of the nearest command (itself or an
// ancestor) that has one, the pre-run, the required-flag and flag-group checks, the run
// function, the post-run and the persistent post-run of the nearest command that has one.
// The post steps run only after success. Errors are printed ("Error: ...", then the usage)
// unless the command or the root silences them; the run returns the command it ran or that
// failed. A command reached through aliases runs with them in its context (alias_link.h), as
// a deprecated alias passed warns first. No run adds, removes or moves a command.
//
// A tree runs one line: what the line parses lands on the tree's flags (their values and
// Changed marks), so a second line on the tree, after the first or within its run, is a fault
// of the program and stops it. A process makes a tree for its one line; a test, one for
// each line it runs (testing/test_tree.h).
#ifndef QUORIX_CLI_CORE_EXECUTE_H_
#define QUORIX_CLI_CORE_EXECUTE_H_

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/core/resolved_line.h"

namespace quorix::cli {

/// The outcome of a run: the command that ran (or failed) and its status.
struct ExecuteResult {
  Command* command = nullptr;
  Status status;
  /// The run's context as the run ended (line_run.h): what its steps added, what it chose.
  Context context;
  /// The run's flags as it parsed them (Command::RunFlags): their values and which of them
  /// the line gave, which the caller reads after the run; none for a line refused before
  /// its command ran.
  std::optional<flags::FlagSet> flags;
};

/// The line the root of `cmd` runs (Command::SetArgs, else the process's command line),
/// walked once; for a completion request (`__complete`) the line of the words it completes
/// after, which names the request command (Command::CompleteRequest). The root's default
/// commands are made first when they are not yet (Command::AddDefaultCommands).
ResolvedLine ResolveRun(Command& cmd);
/// The same for the line `args`, which the root then runs instead.
ResolvedLine ResolveRun(Command& cmd, Args args);
/// Runs on the root of `cmd` a line ResolveRun gave; see the file comment. The command the
/// result names lives as long as the root, a completion request's command included: through
/// aliases, the command the words reach under the last original.
ExecuteResult ExecuteLine(Command& cmd, ResolvedLine line);
/// The same, the run's context starting from `ctx` in place of the root's.
ExecuteResult ExecuteLine(Command& cmd, ResolvedLine line, const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_EXECUTE_H_
