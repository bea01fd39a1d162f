// The global flags of a run, handed down in the command context.
//
// The entry puts the record it binds to the command line's global flags into the root's
// context; a run gets a copy of it inside its dependencies (RunWithDeps,
// cli/app/deps/run_with_deps.h), the commands that run without the default hooks too.
// A test gives its root a context with a record of its own (WithGlobals); a context
// with none has no answer (GlobalsOf stops the program). A profile a run
// chooses is the run's (SelectProfile), handed back with the run's context.
#ifndef QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_
#define QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_

#include <memory>
#include <string>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/globals/global_options.h"

namespace quorix::cli {

/// `ctx` carrying `globals`, the record bound to the command line's global flags.
Context WithGlobals(const Context& ctx, GlobalOptions* globals);
/// The same, the context keeping the record as long as a context derived from it lives
/// (the entry's record of a tree).
Context WithGlobals(const Context& ctx, std::shared_ptr<GlobalOptions> globals);

/// The global flags `ctx` carries, as parsed so far. Every tree's root carries them as its
/// global flags are bound, and so every run's context; asked of a context that carries none,
/// a fault of the program, it stops with a message.
const GlobalOptions& GlobalsOf(const Context& ctx);

/// Makes `name` the profile the run of `cmd` chose, in the run's context (asked with no run
/// of `cmd` in progress, a fault of the program: it stops with a message), for what the entry does
/// after the run: the error report's hints name the profile a command chose. The record of the
/// command line's flags is left as they set it.
void SelectProfile(const CommandRun& run, std::string name);
/// The profile the run whose context is `ctx` chose (ExecuteResult::context), or null.
const std::string* SelectedProfileOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_GLOBALS_RUN_GLOBALS_H_
