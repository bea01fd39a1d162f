// The hand-written tunnel commands and the rewiring of the generated tunnel tree:
// `connect` (connect.h) and `ssh-config` (ssh_config.h) join the tunnel methods directly
// under the `tunnel` service group.
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "cli/commands/tunnel/connect.h"
#include "cli/commands/tunnel/ssh_config.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::tunnel {

/// Binds the flags of `connect`, in the order help lists them, to `flags`.
void AddConnectFlags(flags::FlagSet& fs, ConnectFlags& flags);

/// `connect`.
std::unique_ptr<Command> NewConnectCommand();

/// Binds the flags of `ssh-config`, in the order help lists them, to `options`.
void AddSSHConfigFlags(flags::FlagSet& fs, SSHConfigOptions& options);

/// `ssh-config`, writing into the directory `config_dir` gives, with the block naming the
/// program `cli_name` at `executable`.
std::unique_ptr<Command> NewSSHConfigCommand(std::function<Result<std::string>()> config_dir,
                                             std::string cli_name, std::string executable);

/// Dissolves the generated resource group `tunnel v1 tunnel` into its version group (its
/// children move up, the group goes) when the tree has it, then adds `connect` and
/// `ssh-config` to `tunnel v1`, which the version pass lifts into `tunnel`. A missing
/// `tunnel v1` group is an error naming it.
Status OverrideCommands(Command& root);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_
