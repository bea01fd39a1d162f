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

/// Binds the global flags, as persistent flags of `root`, to values of the tree's own, which
/// the root's context carries (WithGlobals) and keeps as long as a context derived from it
/// lives: no process-wide value, so every tree a process builds starts from the defaults.
/// Once the flags of a run are parsed, the run takes its own copy of them and decides its
/// record of them (--no-progress, --debug, --color: DecideRunRecord), both carried by the
/// run's context, never written into the tree's; and registers the flags' value completions.
/// Returns the values the flags are bound to.
cli::GlobalOptions& BindGlobalFlags(cli::Command& root);

/// The run's record (cli/core/run_record.h) that the global flags of `root` decide at their
/// defaults: the run's styling (the environment's answers the record started with, whether
/// the root's streams are terminals), the logger that discards, the root's streams. What a
/// run that ends before its flags are parsed reports in; a run that parses them decides its
/// own the same way, with the values its line gave.
cli::RunRecord DecideRunRecord(const cli::Command& root);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_ROOT_COMMAND_H_
