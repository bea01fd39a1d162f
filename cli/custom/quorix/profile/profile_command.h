// The `profile` group: shows, lists, activates, deletes, creates and updates the named
// profiles of the configuration file. Its commands build no run dependencies; each loads
// the configuration itself, so --config and --profile apply as everywhere else.
#ifndef QUORIX_CLI_CUSTOM_QUORIX_PROFILE_PROFILE_COMMAND_H_
#define QUORIX_CLI_CUSTOM_QUORIX_PROFILE_PROFILE_COMMAND_H_

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli::custom {

/// The ready `profile` group with active, activate, current, create, update, list and
/// delete.
std::unique_ptr<Command> NewProfileCommand();

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_CUSTOM_QUORIX_PROFILE_PROFILE_COMMAND_H_
