// The root command `quorix` and its global flags.
#ifndef QUORIX_MAIN_ROOT_COMMAND_H_
#define QUORIX_MAIN_ROOT_COMMAND_H_

#include <memory>

#include "base/environment.h"
#include "cli/core/command.h"
#include "cli/output/output_format.h"

namespace quorix::entry {

/// The root: no positional arguments, help when run alone, the framework's own error and
/// usage printing silenced (the entry prints errors), flag errors turned into bad input,
/// and `env` in its context, the environment every command below it runs with
/// (cli/core/run_environment.h).
std::unique_ptr<cli::Command> NewRootCommand(Environment env);

/// The value bound to --format: the process's own, which every tree binds and which
/// outlives them.
cli::io::OutputFormat& FormatValue();

/// Binds the global flags, as persistent flags of `root`, to cli::Globals() (--format to
/// FormatValue()) and puts that record in the root's context (WithGlobals),
/// hands --color, --no-progress and --debug to the terminal layer as they are set, and
/// registers the flags' value completions.
void BindGlobalFlags(cli::Command& root);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_ROOT_COMMAND_H_
