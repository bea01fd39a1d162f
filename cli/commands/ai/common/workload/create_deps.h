// The dependencies of a workload create (a job, an endpoint, a Duzezo; flag-only, from the
// wizard or from `job run`), as its command's run gives them.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_CREATE_DEPS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_CREATE_DEPS_H_

#include "cli/app/deps/deps.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"

namespace quorix::cli::ai {

/// The create's dependencies in the run of `cmd` whose dependencies are `deps`: its SDK,
/// call context, --format when given, streams, wait (WorkloadWaitOptions) and styling.
CreateDeps CreateDepsOf(const CommandRun& cmd, const Deps& deps);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_CREATE_DEPS_H_
