#include "cli/commands/de8v/de8v_commands.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "base/environment.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/de8v/describe.h"
#include "cli/commands/de8v/exec_credential.h"
#include "cli/commands/de8v/get_credentials.h"
#include "cli/commands/de8v/kubectl_version.h"
#include "cli/core/args.h"
#include "cli/core/executable_path.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/de8v/v1/services.h"

namespace quorix::cli::de8v {
namespace {

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

void AddClusterCommands(Command& cluster_group) {
  cluster_group.AddCommand(GetCredentialsCommand());
  cluster_group.AddCommand(GetTokenCommand());
  cluster_group.AddCommand(DescribeClusterCommand());
}

void AddNodeGroupCommands(Command& version_group) {
  if (Command* node_group = Child(version_group, "node-group")) {
    node_group->AddCommand(DescribeNodeGroupCommand());
  }
}

}  // namespace

std::unique_ptr<Command> GetCredentialsCommand() {
  auto cmd = std::make_unique<Command>("get-credentials");
  cmd->SetShort("create or update kubeconfig for the specified cluster");
  cmd->SetArgsValidator(NoArgs);
  auto o = std::make_shared<GetCredentialsOptions>();
  cmd->AddFlagsBuilder([o](Command& c) { AddGetCredentialsFlags(c.Flags(), *o); });
  cmd->SetRun(RunWithDeps([o](Command& c, Args, const Deps& deps) -> Status {
    const GetCredentialsOptions options = ParsedGetCredentialsOptions(*o, c.Flags());
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    std::shared_ptr<vosdk::SDK> sdk = deps.sdk;
    RunIO io = CommandIO(c);
    const Environment env = io.env;
    GetCredentialsDeps d{
        .check_kubectl = [&](std::ostream& warn) { return CheckKubectlVersion(warn); },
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

std::unique_ptr<Command> GetTokenCommand() {
  auto cmd = std::make_unique<Command>("get-token");
  cmd->SetShort("get token for kubectl");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps([](Command& c, Args, const Deps& deps) -> Status {
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    return RunGetToken({.format = deps.globals.format->Kind(),
                        .token = [&] { return deps.BearerToken(ctx); },
                        .io = CommandIO(c)});
  }));
  return cmd;
}

Status AddCustomCommands(Command& root) {
  Command* de8v = Child(root, "de8v");
  if (de8v == nullptr) return Fail(Error("command group \"de8v\" not found"));
  if (Command* alpha = Child(*de8v, "v1alpha1")) {
    if (Command* cluster = Child(*alpha, "cluster")) AddClusterCommands(*cluster);
    AddNodeGroupCommands(*alpha);
  }
  Command* v1 = Child(*de8v, "v1");
  Command* cluster = v1 != nullptr ? Child(*v1, "cluster") : nullptr;
  if (cluster == nullptr) return Fail(Error("command group \"de8v v1 cluster\" not found"));
  AddClusterCommands(*cluster);
  AddNodeGroupCommands(*v1);
  return Ok();
}

}  // namespace quorix::cli::de8v
