#include "cli/commands/de8v/get_credentials.h"

#include "base/fs/file_io.h"
#include "base/fs/rewrite_file.h"
#include "cli/commands/de8v/kubeconfig.h"

namespace quorix::cli::de8v {

void AddGetCredentialsFlags(flags::FlagSet& fs, GetCredentialsOptions& o) {
  fs.SetSortFlags(false);
  fs.StringVar(&o.id, "id", "", "Cluster id");
  fs.StringVar(&o.context_name, "context-name", "", "Custom kubeconfig context name");
  fs.StringVar(&o.kubeconfig, "kubeconfig", "", "Kubeconfig file path");
  fs.BoolVar(&o.force, "force", false, "Overwrite context");
  fs.BoolVar(&o.internal, "internal", false, "Use cluster internal endpoint");
  fs.BoolVar(&o.external, "external", false, "Use cluster external endpoint");
}

GetCredentialsOptions ParsedGetCredentialsOptions(GetCredentialsOptions bound,
                                                  const flags::FlagSet& fs) {
  bound.internal_given = fs.Changed("internal");
  bound.external_given = fs.Changed("external");
  return bound;
}

Status RunGetCredentials(const GetCredentialsOptions& o, const GetCredentialsDeps& deps) {
  const std::string path = KubeconfigPath(o.kubeconfig, deps.kubeconfig_env, deps.home);
  // Before kubectl, which reads the file too and would only fail with its exit status.
  if (Status fits = quorix::fs::CheckFileFits(path, quorix::fs::kConfigFile); !fits) return fits;
  if (Status s = deps.check_kubectl(*deps.io.err); !s) return s;
  if (o.internal_given == o.external_given) {
    return Fail(Error("exactly one of '--internal' or '--external' must be set"));
  }
  // A file that cannot be read or parsed fails before the cluster is asked for; the
  // rewrite below reads it again under the lock.
  {
    auto content = quorix::fs::ReadWholeFile(path, quorix::fs::kConfigFile);
    std::optional<std::string> current;
    if (content) {
      current = std::move(*content);
    } else if (!quorix::fs::IsNotExist(content.error())) {
      return Fail(content.error());
    }
    if (auto parsed = ParseKubeconfig(current); !parsed) return Fail(parsed.error());
  }

  auto cluster = deps.get_cluster(o.id);
  if (!cluster) return Fail(cluster.error());
  const auto& endpoints = cluster->status().control_plane().endpoints();
  KubeconfigUpdate update{
      .cluster_name = cluster->metadata().name(),
      .cluster_id = cluster->metadata().id(),
      .server = o.internal   ? endpoints.private_endpoint()
                : o.external ? endpoints.public_endpoint()
                             : std::string(),
      .ca_certificate = cluster->status().control_plane().auth().cluster_ca_certificate(),
      .context_name = o.context_name,
      .profile = deps.profile,
      .impersonate_service_account_id = deps.impersonate_service_account_id,
      .executable = deps.executable,
      .force = o.force,
      .kubeconfig_path = path,
  };

  std::string context;
  quorix::fs::RewriteOptions rewrite{
      .what = "kubeconfig",
      .new_mode = 0600,
      .keep_mode = true,
      .make_dirs = 0755,
      .on_error = [&](quorix::fs::RewriteStep, Error e) {
        return Error(e.Message() + " save modified kubeconfig '" + path + "'");
      }};
  Status saved = quorix::fs::RewriteFile(
      path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        auto config = ParseKubeconfig(current);
        if (!config) return Fail(config.error());
        auto name = UpdateKubeconfig(*config, update);
        if (!name) return Fail(name.error());
        context = *name;
        return std::optional<std::string>(RenderKubeconfig(*config));
      },
      rewrite);
  if (!saved) return saved;

  *deps.io.out << "\nContext '" << context << "' was added as default to kubeconfig '" << path
               << "'.\nCheck connection to cluster using 'kubectl cluster-info"
               << " --kubeconfig " << path
               << "'.\n\nNote, that authentication depends on 'quorix' and its config profile '"
               << deps.profile
               << "'.\nTo access clusters using the Kubernetes API, please use Kubernetes "
                  "Service Account.\n";
  deps.io.out->flush();
  return Ok();
}

}  // namespace quorix::cli::de8v
