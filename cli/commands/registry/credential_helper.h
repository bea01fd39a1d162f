// The Docker credential helper: the script `docker-credential-quorix` beside the running
// executable, which Docker runs for the hosts that `credHelpers` maps to "quorix", and the
// two steps behind it: `configure-helper` (the script, then the hosts registered in
// Docker's `config.json`) and `docker-credential get` (the server URL read from standard
// input, the user's IAM token printed as the helper protocol's answer).
//
// Both files are replaced atomically; `config.json` is rewritten under its lock, so
// concurrent runs keep each other's entries, and through its symbolic links, so a linked
// dotfile stays the one file.
#ifndef QUORIX_CLI_COMMANDS_REGISTRY_CREDENTIAL_HELPER_H_
#define QUORIX_CLI_COMMANDS_REGISTRY_CREDENTIAL_HELPER_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "vosdk/auth/bearer_token.h"

namespace quorix::cli::registry {

/// The script's file name: Docker's prefix and the helper name.
inline constexpr std::string_view kHelperFileName = "docker-credential-quorix";

/// The script's text (no line end after its last line).
std::string HelperScript();

/// The directory of `executable` with every symbolic link resolved. Errors: "unable to
/// resolve symlink: …".
Result<std::string> BinPath(const std::string& executable);

/// Writes the script beside the resolved `executable` with mode 0755, or over an existing
/// one with its own mode less the others' write bits, plus the owner's execute bit and
/// that of each class that may read it (0700 stays 0700, 0777 becomes 0755); returns its
/// path. Errors: "unable to get executable path: …", "unable to write to file: …".
Result<std::string> SaveCredHelper(const std::string& executable);

/// What `configure-helper` runs on.
struct ConfigureHelperDeps {
  /// The running executable (ExecutablePath()).
  std::string executable;
  /// DOCKER_CONFIG and HOME.
  std::string docker_config_env;
  std::string home;
  RunIO io;
};

/// The script, then `config.json` rewritten with the platform's hosts (its directory made
/// 0755, the file 0600); one log line on standard error says whether the file was created
/// or replaced. Errors: "update credhelper: …", "credheper cfg path retrieval failed: …",
/// "couldn't load credhelper cfg: …", "couldn't save credhelper cfg: …".
Status RunConfigureHelper(const ConfigureHelperDeps& deps);

/// What `docker-credential get` runs on.
struct CredentialGetDeps {
  /// The selected profile's bearer token (Deps::BearerToken in the program).
  std::function<Result<vosdk::auth::BearerToken>()> token;
  RunIO io;
};

/// The token, then the first word of standard input as the server URL, then one line:
/// {"ServerURL":…,"Username":"iam","Secret":…}. Errors: the token's; "no server URL on
/// standard input" when there is no word.
Status RunCredentialGet(const CredentialGetDeps& deps);

/// `configure-helper`.
std::unique_ptr<Command> ConfigureHelperCommand();
/// `docker-credential`, the group, with its `get`.
std::unique_ptr<Command> CredHelperCommand();
/// `create-helper`.
std::unique_ptr<Command> CreateHelperCommand();

}  // namespace quorix::cli::registry

#endif  // QUORIX_CLI_COMMANDS_REGISTRY_CREDENTIAL_HELPER_H_
