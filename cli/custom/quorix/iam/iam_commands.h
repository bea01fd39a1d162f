// The hand-written IAM credential commands: `iam get-access-token` prints a bearer token
// of the current profile; `iam auth-public-key generate` makes a key pair, uploads the
// public key as a service account's authentication key and writes the private key (as
// PEM or as a service account credentials file, 0600) to a file.
//
// Both run with the default hooks, so their dependencies are in the command context.
#ifndef QUORIX_CLI_CUSTOM_QUORIX_IAM_IAM_COMMANDS_H_
#define QUORIX_CLI_CUSTOM_QUORIX_IAM_IAM_COMMANDS_H_

#include <memory>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::iam {

/// `get-access-token`.
std::unique_ptr<Command> GetAccessTokenCommand();

/// `generate` of the auth-public-key group.
std::unique_ptr<Command> AuthPublicKeyGenerate();

/// Adds `get-access-token` under `iam_group`.
void AddGetAccessTokenCommand(Command& iam_group);
/// Adds `generate` under `auth_public_key_group`.
void AddAuthPublicKeyGenerateCommand(Command& auth_public_key_group);

/// Adds both commands to the tree under `root`: `get-access-token` to the `iam` group and
/// `generate` to `iam v1 auth-public-key` (offered as `iam auth-public-key generate` once
/// v1 is lifted). A missing group is an error naming it.
Status AddCustomCommands(Command& root);

}  // namespace quorix::cli::iam

#endif  // QUORIX_CLI_CUSTOM_QUORIX_IAM_IAM_COMMANDS_H_
