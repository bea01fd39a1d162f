// RunWithDeps: the one way a hand-written command's run gets its dependencies. The default
// pre-run builds them and leaves them in the command's context; the adapter takes them
// from there once and hands them to the run, so no command reads its context for them:
//
//   cmd->SetRun(RunWithDeps([o](CommandRun& c, Args, const Deps& deps) {
//     return RunThing(*o, {.client = NewThingClient(deps.sdk), .io = CommandIO(c)});
//   }));
//
// The commands that run without the default hooks (config, profile, feedback, version,
// update, docs, `tunnel connect` and `ssh-config`) read no profile and make no SDK: they
// say so with DepsNeed::kGlobalsOnly and get dependencies holding only the global
// flags of the command's context, parsed as far as the run's start:
//
//   cmd->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) {
//     return RunThing({.no_browser = deps.globals.no_browser, .io = CommandIO(c)});
//   }, DepsNeed::kGlobalsOnly));
//
// A test of the command function gives its command a context of its own dependencies
// (WithDeps) or global flags (WithGlobals); a test of RunThing calls it with fakes and
// needs neither. scripts/check-layers holds every run under cli/commands to this adapter.
#ifndef QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_
#define QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_

#include <functional>

#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"

namespace quorix::cli {

/// A run step that receives the run's dependencies beside its command and arguments.
using DepsRun = std::function<Status(CommandRun& run, Args args, const Deps& deps)>;

/// Which dependencies a run gets.
enum class DepsNeed {
  /// Those the default pre-run left in the command's context.
  kRun,
  /// A copy of the global flags of the command's context (Deps::globals) and the command's
  /// error stream as `writer`; nothing else is set.
  kGlobalsOnly,
};

/// The run step that calls `run` with the dependencies `need` names. Under kRun, without
/// dependencies in the context it fails with their error ("no deps in context", internal)
/// and `run` is not called.
RunFunc RunWithDeps(DepsRun run, DepsNeed need = DepsNeed::kRun);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_APP_DEPS_RUN_WITH_DEPS_H_
