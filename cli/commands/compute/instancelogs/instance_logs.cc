#include "cli/commands/compute/instancelogs/instance_logs.h"

#include <string>

#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/common/logs/client.h"
#include "cli/commands/common/logs/params.h"
#include "cli/commands/common/logs/print.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/input/input.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "vosdk/services/quorix/compute/v1/services.h"

namespace quorix::cli::custom::compute {
namespace {

constexpr std::string_view kProjectPrefix = "project-";

// The instance's project, from its metadata; a failed read gives none, so that the run
// falls back to the profile's project.
std::string ProjectOfInstance(const Deps& deps, const vosdk::conn::CallContext& ctx,
                              std::string_view instance_id) {
  if (!deps.sdk) return "";
  auto client = vosdk::services::compute::v1::NewInstanceService(deps.sdk);
  ::quorix::compute::v1::GetInstanceRequest request;
  request.set_id(std::string(instance_id));
  auto instance = client->Get(ctx, request, {});
  if (!instance || !instance->has_metadata()) return "";
  const std::string& parent = instance->metadata().parent_id();
  return parent.starts_with(kProjectPrefix) ? parent : "";
}

}  // namespace

Status RunInstanceLogs(const InstanceLogsOptions& options, const InstanceLogsDeps& deps) {
  auto id = io::GetResourceID(options.id_argument, options.id_flag);
  if (!id) return Fail(id.error());
  std::string project = options.read.params.project_id;
  if (project.empty()) {
    auto owner = deps.instance_project(deps.read.ctx, *id);
    if (!owner) return Fail(owner.error());
    project = *owner;
  }
  auto client = deps.connect(project);
  if (!client) return Fail(client.error());
  logs::QueryOptions read = options.read;
  read.resource_id = *id;
  logs::ReadDeps read_deps = deps.read;
  read_deps.client = *client;
  return logs::RunQuery(read, read_deps);
}

void AddInstanceLogsFlags(flags::FlagSet& fs, InstanceLogsOptions& options) {
  fs.StringVar(&options.id_flag, "id", "", "ID of the resource.");
  fs.StringVar(&options.read.query, "query", "",
               "Filter log entries using LogQL syntax.\nFor more information see " +
                   std::string(logs::kQueryLanguageDocs) + ".");
}

std::unique_ptr<Command> NewInstanceLogsCommand() {
  auto [params, flag_set] =
      logs::NewParams({logs::WithBuckets({std::string(kSerialPortBucket)}), logs::WithSince("1d")});
  auto options = std::make_shared<InstanceLogsOptions>();
  AddInstanceLogsFlags(*flag_set, *options);

  auto cmd = std::make_unique<Command>("logs [id]");
  cmd->SetAnnotation(kApiCalls, "quorix.compute.v1.InstanceService");
  cmd->SetShort("Show logs for Instance");
  cmd->SetArgsValidator(MaximumNArgs(1));
  cmd->SetRun(RunWithDeps([params = params, options](CommandRun& c, Args args,
                                                     const Deps& deps) -> Status {
    InstanceLogsOptions o = *options;
    o.read.params = *params;
    o.read.output = logs::OutputOptionsOf(c, *deps.globals.format);
    o.read.retries = static_cast<int>(deps.globals.retries);
    o.id_argument = args.empty() ? "" : args[0];
    return RunInstanceLogs(
        o, {.instance_project = [&](const vosdk::conn::CallContext& ctx, std::string_view id)
                -> Result<std::string> { return ProjectOfInstance(deps, ctx, id); },
            .connect = [&](std::string_view project) { return logs::BuildClient(deps, project); },
            .read = logs::ReadDepsOf(c, nullptr)});
  }));
  // The flags join when the command's flags are first needed, so the tree costs none.
  cmd->AddFlagsBuilder([set = std::move(flag_set)](Command& c) { c.Flags().AddFlagSet(*set); });
  params->RegisterCompletions(*cmd);
  return cmd;
}

}  // namespace quorix::cli::custom::compute
