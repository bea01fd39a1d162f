// The hand-written managed Kubernetes commands under the generated cluster groups:
// `get-credentials` (the kubeconfig entry) and `get-token` (the exec credential its plugin
// calls). Both talk to the v1 API whichever group they hang under.
#ifndef QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_

#include <memory>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::de8v {

/// `get-credentials`.
std::unique_ptr<Command> GetCredentialsCommand();
/// `get-token`.
std::unique_ptr<Command> GetTokenCommand();

/// Adds both commands to `de8v v1alpha1 cluster` when the tree has it, then to
/// `de8v v1 cluster`, each a command of its own. A missing v1 group is an error naming it.
Status AddCustomCommands(Command& root);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_
