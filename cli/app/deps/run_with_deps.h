// RunWithDeps: how a hand-written command's run gets the run's dependencies. The default
// pre-run builds them and leaves them in the command's context; the adapter takes them
// from there once and hands them to the run, so no command reads its context for them:
//
//   cmd->SetRun(RunWithDeps([o](Command& c, Args, const Deps& deps) {
//     return RunThing(*o, {.client = NewThingClient(deps.sdk), .io = CommandIO(c)});
//   }));
//
// A test of the command function gives its command a context of its own dependencies
// (WithDeps); a test of RunThing calls it with fakes and needs neither. The commands that
// run without dependencies take the parsed global flags the same way, through
// RunWithGlobals (cli/globals/run_globals.h).
#ifndef QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_
#define QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_

#include <functional>

#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command.h"

namespace quorix::cli {

/// A run step that receives the run's dependencies beside its command and arguments.
using DepsRun = std::function<Status(Command& cmd, Args args, const Deps& deps)>;

/// The run step that calls `run` with the dependencies of the command's context; without
/// them it fails with their error ("no deps in context", internal) and `run` is not called.
RunFunc RunWithDeps(DepsRun run);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_
