// `logs <id>`: prints the log lines of one resource, read from its project's log host,
// once for a window (--since, --until, --tail) or continuously (--follow).
//
//   group.AddCommand(Logs("default", "vmapp_id", {{"duzezo", DuzezoParentGetter()}}));
//   duzezo.AddCommand(WorkloadLogs({{"duzezo", DuzezoParentGetter()}}));   // the same
//
// Each caller gives the map of the ID types its command accepts; an ID of any other type
// is refused before anything is sent.
#ifndef QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_COMMAND_H_
#define QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_COMMAND_H_

#include <memory>
#include <string>
#include <string_view>

#include "cli/commands/common/msp/logs_impl.h"
#include "cli/commands/common/msp/parent_getter.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::msp {

/// The default short description; callers may replace it.
inline constexpr std::string_view kLogsShort = "Get logs for the specified application";

/// The log bucket of the AI workloads, and the stream label that carries a workload's ID.
inline constexpr std::string_view kWorkloadLogBucket = "default";
inline constexpr std::string_view kWorkloadLogLabel = "vmapp_id";

/// Binds --tail, --since, --until, --follow and --timestamps, in that order, to `reading`;
/// the command makes --follow and --until exclusive.
void AddLogsFlags(flags::FlagSet& fs, LogsImpl& reading);

/// A new `logs <id>` command reading bucket `bucket`, whose streams carry the resource's ID
/// in label `label`, for the ID types of `getters`.
std::unique_ptr<Command> Logs(std::string bucket, std::string label, ParentGetterMap getters);

/// Logs of the AI workloads' bucket and label, for the ID types of `getters`.
std::unique_ptr<Command> WorkloadLogs(ParentGetterMap getters);

}  // namespace quorix::cli::msp

#endif  // QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_COMMAND_H_
