// The hand-written managed Kubernetes commands under the generated cluster groups:
// `get-credentials` (the kubeconfig entry, get_credentials.h), `get-token` (the exec
// credential its plugin calls, exec_credential.h) and `describe` (describe.h, also under
// the node-group groups). All talk to the v1
// API whichever group they hang under.
#ifndef QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::de8v {

/// Adds get-credentials, get-token and describe to `de8v v1alpha1 cluster` and describe to
/// `de8v v1alpha1 node-group` when the tree has them, then the same to the v1 groups, each
/// a command of its own. A missing v1 cluster group is an error naming it.
Status AddCustomCommands(Command& root);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_DE8V_COMMANDS_H_
