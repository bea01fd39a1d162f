// The name under which the program was started, for the command lines that help and
// hints show ("quorix ai job get ...").
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_COMMAND_NAME_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_COMMAND_NAME_H_

#include <span>
#include <string>

namespace quorix::cli::ai {

/// CommandName of the process's recorded command line (ProcessArgs of cli/core).
std::string CommandName();

/// The last path element of the first of `args` ("/usr/bin/quorix" gives "quorix");
/// "quorix" when there is no first argument or it has no such element.
std::string CommandName(std::span<const std::string> args);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_COMMAND_NAME_H_
