#include "cli/commands/de8v/get_credentials.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "base/environment.h"
#include "base/excerpt.h"
#include "base/fs/content_lock.h"
#include "base/fs/dirs.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/whole_read.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/de8v/kubeconfig.h"
#include "cli/commands/de8v/kubeconfig_name.h"
#include "cli/commands/de8v/kubeconfig_path.h"
#include "cli/commands/de8v/kubectl_version.h"
#include "cli/commands/de8v/made_folders.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/executable_path.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/de8v/v1/services.h"

namespace quorix::cli::de8v {
namespace {

// `text`, the kubeconfig at `path` as the run would save it, refused for its size.
Error TooLarge(const std::string& path, const std::string& text) {
  static_assert(quorix::fs::kConfigFile.max_bytes % quorix::fs::kMiB == 0);
  return Error::Of(
      quorix::fs::UnfitFileError{},
      fmt::format("kubeconfig '{}' would be {} bytes once saved (every alias "
                  "written out as a copy of its anchor), larger than {} MiB, the "
                  "most a kubeconfig may hold; it is left as it was",
                  path, text.size(), quorix::fs::kConfigFile.max_bytes / quorix::fs::kMiB));
}

}  // namespace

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
  if (std::string fault = KubeconfigNameFault(o.context_name); !fault.empty()) {
    return Fail(errors::NewBadInputError(Error("invalid argument " + QuotedName(o.context_name) +
                                               " for \"--context-name\" flag: the value " + fault +
                                               ", which kubectl cannot keep in a name")));
  }
  Result<std::string> picked = KubeconfigPath(o.kubeconfig, deps.kubeconfig_env, deps.home);
  if (!picked) return Fail(picked.error());
  const std::string& path = *picked;
  // Before kubectl, which reads the file too and would only fail with its exit status.
  if (Status fits = quorix::fs::CheckFileFits(path, quorix::fs::kConfigFile); !fits) return fits;
  if (Status s = deps.check_kubectl(*deps.io.err); !s) return s;
  if (o.internal_given == o.external_given) {
    return Fail(Error("exactly one of '--internal' or '--external' must be set"));
  }
  // A file that cannot be read or parsed fails before the cluster is asked for; the
  // rewrite below reads it again under the lock, and parses it again only where it no
  // longer holds what was read here (another writer's change meanwhile).
  std::optional<std::string> read;
  if (auto content = quorix::fs::ReadSettledFile(path, quorix::fs::kConfigFile); content) {
    read = std::move(*content);
  } else if (!quorix::fs::IsNotExist(content.error())) {
    return Fail(quorix::fs::WithLeftCopy(path, content.error()));
  }
  Result<KubeconfigNode> parsed = ParseKubeconfig(read);
  if (!parsed) return Fail(quorix::fs::WithLeftCopy(path, parsed.error()));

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

  // A save that fails is a failed file write, as one of config.yaml is; the cause stays,
  // so that a kind of its own (another program's lock file, a copy a cut write left, a
  // file unfit for a kubeconfig) still sets the exit code.
  auto told = [&](Error e) {
    std::string message = e.Message() + " save modified kubeconfig '" + path + "'";
    return errors::NewInternalError(Error::WithCause(std::move(message), std::move(e)));
  };
  // Folders are made only for a file that is written: the entry goes into the file as read
  // first (a cluster without a certificate is refused with nothing made), and a rewrite
  // that fails takes away the folders made for it.
  const std::string dir = quorix::fs::DirName(path);
  if (struct stat st{}; ::stat(dir.c_str(), &st) != 0) {
    KubeconfigNode trial = *parsed;
    if (auto name = UpdateKubeconfig(trial, update); !name) return Fail(name.error());
  }
  Result<MadeFolders> made = MadeFolders::Make(dir, 0755);
  if (!made) return Fail(told(made.error()));
  std::string context;
  quorix::fs::RewriteOptions rewrite{
      .what = "kubeconfig",
      .new_mode = 0600,
      .keep_mode = true,
      .make_dirs = std::nullopt,  // made above
      .on_error = [&](quorix::fs::RewriteStep, Error e) { return told(std::move(e)); }};
  Status saved = quorix::fs::RewriteFile(
      path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        // The change runs once: the tree read above is taken where the file is as read.
        auto config = current == read ? std::move(parsed) : ParseKubeconfig(current);
        if (!config) return Fail(config.error());
        auto name = UpdateKubeconfig(*config, update);
        if (!name) return Fail(name.error());
        context = *name;
        std::string text = RenderKubeconfig(*config);
        // What the program writes it must read again: aliases are written out as copies,
        // so a small file of nested aliases can come out far larger than it went in.
        if (text.size() > quorix::fs::kConfigFile.max_bytes) return Fail(TooLarge(path, text));
        return std::optional<std::string>(std::move(text));
      },
      rewrite);
  if (!saved) {
    made->Remove();
    return saved;
  }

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

std::unique_ptr<Command> GetCredentialsCommand() {
  auto cmd = std::make_unique<Command>("get-credentials");
  cmd->SetAnnotation(kApiCalls, "quorix.de8v.v1.ClusterService");
  cmd->SetShort("create or update kubeconfig for the specified cluster");
  cmd->SetArgsValidator(NoArgs);
  auto o = std::make_shared<GetCredentialsOptions>();
  cmd->AddFlagsBuilder([o](Command& c) { AddGetCredentialsFlags(c.Flags(), *o); });
  cmd->SetRun(RunWithDeps([o](CommandRun& c, Args, const Deps& deps) -> Status {
    const GetCredentialsOptions options = ParsedGetCredentialsOptions(*o, c.RunFlags());
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    std::shared_ptr<vosdk::SDK> sdk = deps.sdk;
    RunIO io = CommandIO(c);
    const Environment env = io.env;
    GetCredentialsDeps d{
        .check_kubectl = [&](std::ostream& warn) { return CheckKubectlVersion(warn, env); },
        .get_cluster = [&](const std::string& id) -> Result<::quorix::de8v::v1::Cluster> {
          if (sdk == nullptr)
            return Fail(errors::NewInternalError(Error("SDK is not initialized")));
          ::quorix::de8v::v1::GetClusterRequest request;
          request.set_id(id);
          return vosdk::services::de8v::v1::NewClusterService(sdk)->Get(ctx, request, {});
        },
        .profile =
            deps.sdk_config != nullptr ? deps.sdk_config->CurrentProfileName() : std::string(),
        .impersonate_service_account_id = deps.globals.impersonate_service_account_id,
        .executable = ExecutablePath(),
        .kubeconfig_env = env.Value("KUBECONFIG"),
        .home = env.Value("HOME"),
        .io = std::move(io)};
    return RunGetCredentials(options, d);
  }));
  return cmd;
}

}  // namespace quorix::cli::de8v
