// How the creates of AI workloads (jobs, endpoints, Duzezos; flag-only, from the wizard or
// from `job run`) wait for their operation.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WAIT_OPTIONS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WAIT_OPTIONS_H_

#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/options.h"

namespace quorix::cli::ai {

/// How the wait of a workload create `cmd` shows its progress (colored by the run's
/// `globals`) and where it stops: the retries by their --operation-unreachable-timeout
/// and no total (a job create's own --timeout is the job's, not the wait's), the notices
/// on its error stream, its `operation wait` to resume with.
std::vector<operationwait::Option> WorkloadWaitOptions(const CommandRun& cmd,
                                                       const GlobalOptions& globals);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WAIT_OPTIONS_H_
