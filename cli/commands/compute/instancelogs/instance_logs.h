// `compute instance logs [id]`: the serial-port output of an instance, read through the
// log query machinery of the logging commands with the bucket fixed to "sp_serial", a
// window of one day by default and a base selector on the instance's resource ID.
//
// It calls no compute method of its own: only when no --project-id is given does it read
// the instance, to take the project from the instance's metadata (a failed read falls back
// to the profile's parent ID without a word).
//
// The compute v1 recipe places it by kInstanceLogsCommand; the row of main/groups.cc
// registers its builder under that name.
#ifndef QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_
#define QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/commands/common/logs/print.h"
#include "cli/commands/common/logs/read_deps.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"
#include "o11y/lokiapi/client.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::custom::compute {

/// The log bucket that holds the serial-port output of instances.
inline constexpr std::string_view kSerialPortBucket = "sp_serial";

/// The name under which the compute package's recipe attaches the command to the
/// instance group (cli/engine/attached_commands.h).
inline constexpr std::string_view kInstanceLogsCommand = "compute instance logs";

/// The `logs [id]` command of the instance group.
std::unique_ptr<Command> NewInstanceLogsCommand();

/// What `compute instance logs` reads.
struct InstanceLogsOptions {
  /// The flags of the read (the bucket preset, the window of one day by default) and
  /// --query; the resource ID is the instance's, set by the run.
  logs::QueryOptions read{};
  /// The positional ID; may be empty.
  std::string id_argument{};
  /// --id; may be empty.
  std::string id_flag{};
};

/// Binds --id and --query to `options`; the command adds them after the read's flags
/// (logs::NewParams).
void AddInstanceLogsFlags(flags::FlagSet& fs, InstanceLogsOptions& options);

/// What `compute instance logs` runs on.
struct InstanceLogsDeps {
  /// The project of instance `id` from its metadata: empty when the instance cannot be
  /// read or its parent is no project; an error (none in the program) ends the run.
  std::function<Result<std::string>(const vosdk::conn::CallContext& ctx, std::string_view id)>
      instance_project{};
  /// The log API client of `project`, or of the profile's parent ID when it is empty
  /// (logs::BuildClient in the program).
  std::function<Result<std::shared_ptr<::o11y::lokiapi::Client>>(std::string_view project)>
      connect{};
  /// The rest of the read; its client is the one `connect` gives.
  logs::ReadDeps read{};
};

/// Takes the instance's ID from the argument or --id, the project from --project-id or
/// else from the instance, and reads the instance's serial-port entries.
Status RunInstanceLogs(const InstanceLogsOptions& options, const InstanceLogsDeps& deps);

}  // namespace quorix::cli::custom::compute

#endif  // QUORIX_CLI_COMMANDS_COMPUTE_INSTANCELOGS_INSTANCE_LOGS_H_
