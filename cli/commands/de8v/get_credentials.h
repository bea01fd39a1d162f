// `get-credentials`: adds the kubeconfig entry of one cluster (see kubeconfig.h), makes
// its context the current one and saves the file, under its lock and atomically, so that
// concurrent runs keep each other's entries and a crash leaves the old file or the new.
#ifndef QUORIX_CLI_COMMANDS_DE8V_GET_CREDENTIALS_H_
#define QUORIX_CLI_COMMANDS_DE8V_GET_CREDENTIALS_H_

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "quorix/de8v/v1/cluster.pb.h"

namespace quorix::cli::de8v {

/// The command's flags.
struct GetCredentialsOptions {
  std::string id;
  std::string context_name;
  std::string kubeconfig;
  bool force = false;
  bool internal = false;
  bool external = false;
  /// Whether --internal and --external appear on the command line, whatever their value.
  bool internal_given = false;
  bool external_given = false;
};

/// Binds the command's flags, in the order help lists them, to `options`.
void AddGetCredentialsFlags(flags::FlagSet& fs, GetCredentialsOptions& options);

/// `bound` with what only the parsed set `fs` tells: whether --internal and --external
/// were given.
GetCredentialsOptions ParsedGetCredentialsOptions(GetCredentialsOptions bound,
                                                  const flags::FlagSet& fs);

/// What the run needs.
struct GetCredentialsDeps {
  /// The kubectl check; its warning goes to the given stream.
  std::function<Status(std::ostream& warn)> check_kubectl;
  /// The v1 cluster Get.
  std::function<Result<::quorix::de8v::v1::Cluster>(const std::string& id)> get_cluster;
  /// The selected profile and the run's --impersonate-service-account-id.
  std::string profile;
  std::string impersonate_service_account_id;
  /// The plugin's command.
  std::string executable;
  /// KUBECONFIG and HOME (the home of "~" in --kubeconfig too).
  std::string kubeconfig_env;
  std::string home;
  RunIO io;
};

/// A --context-name that is no kubeconfig name (kubeconfig_name.h) refused as bad input,
/// the file picked (kubeconfig_path.h), the kubectl check, the endpoint choice, the
/// cluster, then the file rewritten under its lock (its missing folders made 0755 only for
/// a file that is written, a new file 0600, an existing one keeps its mode; a symbolic
/// link is written through) and the note on standard output. A save that fails is a
/// failed file write (errors::InternalError), "<error> save modified kubeconfig '<path>'";
/// a file that would be saved larger than a kubeconfig may be read (its aliases written
/// out as copies) is refused unfit (fs::UnfitFileError) with nothing written.
Status RunGetCredentials(const GetCredentialsOptions& options, const GetCredentialsDeps& deps);

/// `get-credentials`.
std::unique_ptr<Command> GetCredentialsCommand();

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_GET_CREDENTIALS_H_
