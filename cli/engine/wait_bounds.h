// The bounds of the operation waits of generated commands: the global flags' bounds, the
// notices on the command's error stream, and the `operation wait` command that resumes a
// wait of this command's operations; and the options of a wait that shows its progress.
#ifndef QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_
#define QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_

#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/bounds.h"
#include "cli/operationwait/options.h"

namespace quorix::cli::engine {

/// The path of the `operation wait` command beside `cmd` ("quorix compute disk operation
/// wait"): `cmd` itself when it is that command; empty when its group has none.
std::string ResumeCommandOf(const CommandRun& cmd);

/// The bounds of the run's `globals`: the retries by --operation-unreachable-timeout, the
/// whole wait by --timeout when `cmd`'s command line gave it; the notices on the error
/// stream of `cmd` and its ResumeCommandOf.
operationwait::Bounds WaitBoundsOf(const CommandRun& cmd, const GlobalOptions& globals);

/// The options of a wait of `cmd` that shows its progress: on its standard output, coloured
/// by `globals` and styled as its run, within its WaitBoundsOf.
std::vector<operationwait::Option> WaitOptionsOf(const CommandRun& cmd,
                                                 const GlobalOptions& globals);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_
