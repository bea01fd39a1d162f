// `compute instance logs [id]`: the serial-port output of an instance, read through the
// log query machinery of the logging commands with the bucket fixed to "sp_serial", a
// window of one day by default and a base selector on the instance's resource ID.
//
// It calls no compute method of its own: only when no --project-id is given does it read
// the instance, to take the project from the instance's metadata (a failed read falls back
// to the profile's parent ID without a word).
//
//   engine::RegisterAttachedCommand(kInstanceLogsCommand, &NewInstanceLogsCommand);
#ifndef QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_
#define QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_

#include <memory>
#include <string_view>

#include "cli/core/command.h"

namespace quorix::cli::custom::compute {

/// The log bucket that holds the serial-port output of instances.
inline constexpr std::string_view kSerialPortBucket = "sp_serial";

/// The name under which the compute package's recipe attaches the command to the
/// instance group (cli/engine/attached_commands.h).
inline constexpr std::string_view kInstanceLogsCommand = "compute instance logs";

/// The `logs [id]` command of the instance group.
std::unique_ptr<Command> NewInstanceLogsCommand();

}  // namespace quorix::cli::custom::compute

#endif  // QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_
