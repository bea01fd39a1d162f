// The `update` command: replaces the running executable with the newest published
// version (through Homebrew for a Homebrew installation).
#ifndef QUORIX_CLI_CUSTOM_QUORIX_UPDATE_UPDATE_COMMAND_H_
#define QUORIX_CLI_CUSTOM_QUORIX_UPDATE_UPDATE_COMMAND_H_

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli::custom {

/// The ready `update` command. It needs no configuration; the tree passes give it no
/// default hooks, so it starts no background version check.
std::unique_ptr<Command> NewUpdateCommand();

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_CUSTOM_QUORIX_UPDATE_UPDATE_COMMAND_H_
