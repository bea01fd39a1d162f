// A check that a private-key file can sign without a passphrase, before any connection is
// made: the OpenSSH format ("-----BEGIN OPENSSH PRIVATE KEY-----") and the PEM formats
// (PKCS#1, PKCS#8, SEC1).
//
//   Status ok = CheckPrivateKey(text);   // "the key is protected by a passphrase"
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_PRIVATE_KEY_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_PRIVATE_KEY_H_

#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

/// Whether `text` holds one private key that needs no passphrase. Errors: "no private key
/// found", "the key is protected by a passphrase", "malformed OpenSSH private key".
Status CheckPrivateKey(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_PRIVATE_KEY_H_
