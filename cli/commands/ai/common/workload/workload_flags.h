// The flags that every AI workload create has with the same help, bound to the fields of
// its WorkloadState, one registration each so that every kind keeps its flags' order. Each
// kind registers its other flags itself, with the help that fits it; registering resets
// the bound values to the flag's default.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_FLAGS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_FLAGS_H_

#include "cli/commands/ai/common/workload/workload_state.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::ai {

/// --parent-id.
void AddParentIdFlag(flags::FlagSet& fs, WorkloadState& state);
/// --env, then --env-secret.
void AddEnvFlags(flags::FlagSet& fs, WorkloadState& state);
/// --inject-file.
void AddInjectFileFlag(flags::FlagSet& fs, WorkloadState& state);
/// --registry-secret.
void AddRegistrySecretFlag(flags::FlagSet& fs, WorkloadState& state);
/// --async.
void AddAsyncFlag(flags::FlagSet& fs, WorkloadState& state);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_FLAGS_H_
