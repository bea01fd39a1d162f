// The global flags of a run, handed down in the command context.
//
// The entry puts the record it binds to the command line's global flags into the root's
// context; the commands that run without a run's dependencies (config, profile, feedback,
// docs) take a copy of it through RunWithGlobals once the command line is parsed, as the
// others take their dependencies (which hold a copy too) through RunWithDeps:
//
//   cmd->SetRun(RunWithGlobals([](Command& c, Args, const GlobalOptions& globals) {
//     return RunThing({.no_browser = globals.no_browser, .io = CommandIO(c)});
//   }));
//
// A test gives its root a context with a record of its own (WithGlobals).
#ifndef QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_
#define QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_

#include <functional>
#include <string>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/globals/global_options.h"

namespace quorix::cli {

/// `ctx` carrying `globals`, the record bound to the command line's global flags.
Context WithGlobals(const Context& ctx, GlobalOptions* globals);

/// The global flags `ctx` carries, as parsed so far; the defaults when it carries none.
const GlobalOptions& GlobalsOf(const Context& ctx);

/// Makes `name` the profile of the record `ctx` carries (nothing when it carries none),
/// for what the entry does after the run: the error report's hints name the profile a
/// command chose.
void SelectProfile(const Context& ctx, std::string name);

/// A run step that receives the run's global flags beside its command and arguments.
using GlobalsRun = std::function<Status(Command& cmd, Args args, const GlobalOptions& globals)>;

/// The run step that calls `run` with a copy of the global flags of the command's context.
RunFunc RunWithGlobals(GlobalsRun run);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_
