// The rewiring of the generated tunnel tree: the hand-written `connect` (connect.h) and
// `ssh-config` (ssh_config.h) join the tunnel methods directly under the `tunnel` service
// group.
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_

#include "base/result.h"
#include "cli/commands/tunnel/connect.h"
#include "cli/commands/tunnel/ssh_config.h"
#include "cli/core/command.h"

namespace quorix::cli::tunnel {

/// Dissolves the generated resource group `tunnel v1 tunnel` into its version group (its
/// children move up, the group goes) when the tree has it, then adds `connect` and
/// `ssh-config` to `tunnel v1`, which the version pass lifts into `tunnel`. A missing
/// `tunnel v1` group is an error naming it.
Status OverrideCommands(Command& root);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_TUNNEL_COMMANDS_H_
