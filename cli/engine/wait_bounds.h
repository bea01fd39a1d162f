// The bounds of the operation waits of generated commands: the global flags' bounds, the
// notices on the command's error stream, and the `operation wait` command that resumes a
// wait of this command's operations.
#ifndef QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_
#define QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_

#include <string>

#include "cli/core/command.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/bounds.h"

namespace quorix::cli::engine {

/// The path of the `operation wait` command beside `cmd` ("quorix compute disk operation
/// wait"): `cmd` itself when it is that command; empty when its group has none.
std::string ResumeCommandOf(Command& cmd);

/// The bounds of the run's `globals`: the retries by --operation-unreachable-timeout, the
/// whole wait by --timeout when `cmd`'s command line gave it; the notices on the error
/// stream of `cmd` and its ResumeCommandOf.
operationwait::Bounds WaitBoundsOf(Command& cmd, const GlobalOptions& globals);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_WAIT_BOUNDS_H_
