// The kubeconfig entry of a managed Kubernetes cluster: a cluster (the control plane's
// address and certificate authority), a user whose credentials come from an exec plugin
// that calls back into quorix (`de8v v1 cluster get-token`), and a context joining them,
// made the current one. Everything else in the file is kept as it is.
#ifndef QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_H_
#define QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/commands/de8v/kubeconfig_node.h"

namespace quorix::cli::de8v {

inline constexpr char kExecAPIVersion[] = "client.authentication.k8s.io/v1beta1";

/// The cluster ID's second piece at "-" ("e00abc" of "mk8scluster-e00abc"); the whole ID
/// when it has no "-".
std::string ShortClusterID(std::string_view id);

/// The configuration in `content` (none: the file does not exist). A missing or empty file
/// gives an empty configuration; the clusters, users and contexts lists are always there.
/// A text that is not UTF-8, that YAML refuses (yaml::ReadStrictly) or that has a key
/// other than a text is refused with its line and column: "parse kubeconfig: line 2,
/// column 9: …".
Result<KubeconfigNode> ParseKubeconfig(const std::optional<std::string>& content);

/// How many texts ParseKubeconfig has parsed in this process (for tests that count a run's
/// parses of its file).
size_t KubeconfigTextsParsed();

/// The configuration as the text of the file: block style at two spaces a level, a list
/// one level under its key, texts by the rule of the program's files (`kConfigFileYaml`
/// of base/yaml/scalar.h: quoted wherever a YAML 1.1 or 1.2 reader would refuse them or
/// read something else, NEL and the line separators escaped), a plain scalar of the file
/// that is no text (`true`, `3`) as it was written.
std::string RenderKubeconfig(const KubeconfigNode& config);

/// What one entry is made of.
struct KubeconfigUpdate {
  std::string cluster_name;
  std::string cluster_id;
  /// The server: the chosen endpoint, as the platform gives it.
  std::string server;
  /// The CA certificate's PEM text.
  std::string ca_certificate;
  /// --context-name, a kubeconfig name (the command refuses others); the entry name
  /// when empty.
  std::string context_name;
  std::string profile;
  /// --impersonate-service-account-id of the run; none when empty.
  std::string impersonate_service_account_id;
  /// The plugin's command: the running program's absolute path.
  std::string executable;
  bool force = false;
  /// For messages.
  std::string kubeconfig_path;
};

/// Adds the entry to `config` and returns the context name. The entry is named
/// "quorix-de8v-<cluster name>-<short ID>" made a kubeconfig name (kubeconfig_name.h);
/// where that left characters out, the entries an earlier version named with them are
/// taken over: their cluster and user give way to the new ones, the contexts pointing at
/// them point at the new name, and their context takes that name. Errors, with nothing
/// changed: "cluster doesn't have certificate", "cluster has empty endpoint", and the
/// context that exists without `force` (the earlier context counts as the entry's own).
Result<std::string> UpdateKubeconfig(KubeconfigNode& config, const KubeconfigUpdate& update);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_H_
