// The root command `quorix` and its global flags.
#ifndef QUORIX_MAIN_ROOT_COMMAND_H_
#define QUORIX_MAIN_ROOT_COMMAND_H_

#include <memory>

#include "base/environment.h"
#include "cli/core/command.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/globals/global_options.h"

namespace quorix::entry {

/// The root: no positional arguments, help when run alone, the framework's own error and
/// usage printing silenced (the entry prints errors), flag errors turned into bad input,
/// and `env` in its context, the environment every command below it runs with
/// (cli/core/run_environment.h), with `terminals`, which of the standard streams are
/// terminals (cli/core/run_terminals.h), and the run's record as it starts
/// (StartingRunRecord: the one read of NO_COLOR and TERM).
std::unique_ptr<cli::Command> NewRootCommand(Environment env, cli::StandardTerminals terminals);

/// Binds the global flags, as persistent flags of `root`, to a record of the run's own,
/// which the root's context carries (WithGlobals) and keeps as long as a context derived
/// from it lives: no process-wide value, so every tree a process builds starts from the
/// defaults. --debug and --color are bound to the run's record itself; once the flags of a
/// run are parsed, decides the whole record (DecideRunRecord), which the root's context
/// carries too, and registers the flags' value completions. Returns the record of the flags.
cli::GlobalOptions& BindGlobalFlags(cli::Command& root);

/// The run's record (cli/core/run_record.h) that the global flags bound to
/// `root` decide: --no-progress, --debug and the run's one logger of it, the run's styling
/// (--color, the environment's answers the record started with, whether the root's
/// streams are terminals) and the root's streams. No variable is read again. The root's
/// record once a run's flags are parsed; a run that ends before it parses them reports in
/// the one their defaults decide.
cli::RunRecord DecideRunRecord(const cli::Command& root);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_ROOT_COMMAND_H_
