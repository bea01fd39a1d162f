// The hand-written commands of the `registry` service group: `configure-helper`,
// `docker-credential get` and `create-helper` (credential_helper.h, each beside its run), beside
// the generated registry commands that the registry package places in the same group.
#ifndef QUORIX_CLI_COMMANDS_REGISTRY_REGISTRY_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_REGISTRY_REGISTRY_COMMANDS_H_

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::registry {

/// Adds the three to the `registry` service group; a tree without it is an error.
Status AddCustomCommands(Command& root);

}  // namespace quorix::cli::registry

#endif  // QUORIX_CLI_COMMANDS_REGISTRY_REGISTRY_COMMANDS_H_
