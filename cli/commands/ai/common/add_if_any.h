// Adds a command to a group of the command tree only where there is one (a generated
// command that a package may not have).
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_ADD_IF_ANY_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_ADD_IF_ANY_H_

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli::ai {

/// Adds `cmd` to `group` unless it is null.
void AddIfAny(Command& group, std::unique_ptr<Command> cmd);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_ADD_IF_ANY_H_
