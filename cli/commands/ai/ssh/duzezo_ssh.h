// `ssh <id>` of the duzezo group: the shared SSH command, with a fetcher that reads the
// Duzezo's keys and its one instance's addresses.
//
//   quorix ai duzezo ssh duzezo-e00abc --shell bash
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_DUZEZO_SSH_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_DUZEZO_SSH_H_

#include <memory>
#include <string_view>

#include "base/result.h"
#include "cli/commands/ai/ssh/ssh_target.h"
#include "cli/core/command.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// Get of the Duzezo service through `sdk` under `ctx`: its authorized keys, the instance
/// count of the status, the addresses of the one instance. No SDK is an internal error, a
/// failed Get an auxiliary-call error.
Result<SshTarget> DuzezoSshTargetFetcher(const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                         const vosdk::conn::CallContext& ctx, std::string_view id);

/// `ssh <id>` of kind "duzezo" over DuzezoSshTargetFetcher.
std::unique_ptr<Command> DuzezoSshCmd();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_DUZEZO_SSH_H_
