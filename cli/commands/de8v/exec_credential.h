// The Kubernetes exec credential that `get-token` prints: the profile's bearer token and
// its expiry as an ExecCredential of client.authentication.k8s.io/v1beta1.
#ifndef QUORIX_CLI_COMMANDS_DE8V_EXEC_CREDENTIAL_H_
#define QUORIX_CLI_COMMANDS_DE8V_EXEC_CREDENTIAL_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "vosdk/auth/bearer_token.h"

namespace quorix::cli::de8v {

/// The compact JSON form that Kubernetes tools read, with a line end; a token without an
/// expiry (the epoch) has `"expirationTimestamp":null`.
std::string ExecCredentialJSON(const vosdk::auth::BearerToken& token);

/// The YAML form, every field written.
std::string ExecCredentialYAML(const vosdk::auth::BearerToken& token);

/// What `get-token` runs on.
struct GetTokenDeps {
  /// The kind of the --format value ("json", "yaml", …).
  std::string format;
  /// The selected profile's bearer token (Deps::BearerToken in the program).
  std::function<Result<vosdk::auth::BearerToken>()> token;
  RunIO io;
};

/// Checks the format first (only json and yaml; other known formats are "%s format is not
/// supported", unknown ones "unknown format: %s", both invalid arguments), then takes the
/// token and prints the credential.
Status RunGetToken(const GetTokenDeps& deps);

/// `get-token`.
std::unique_ptr<Command> GetTokenCommand();

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_EXEC_CREDENTIAL_H_
