#include "cli/commands/compute/instancelogs/instance_logs.h"

#include <string>

#include "cli/commands/logging/logging_commands.h"
#include "cli/commands/logging/logs/client.h"
#include "cli/commands/logging/logs/params.h"
#include "cli/commands/logging/logs/print.h"
#include "cli/core/args.h"
#include "cli/input/input.h"
#include "cli/runtime/deps/deps.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "vosdk/services/quorix/compute/v1/services.h"

namespace quorix::cli::custom::compute {
namespace {

constexpr std::string_view kProjectPrefix = "project-";

// The instance's project, read from its metadata; empty when the instance cannot be read
// or its parent is no project.
std::string ProjectOfInstance(Command& cmd, const std::string& instance_id) {
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps || !(*deps)->sdk) return "";
  auto client = vosdk::services::compute::v1::NewInstanceService((*deps)->sdk);
  ::quorix::compute::v1::GetInstanceRequest request;
  request.set_id(instance_id);
  auto instance = client->Get(RunCallContext(cmd.GetContext()), request, {});
  if (!instance || !instance->has_metadata()) return "";
  const std::string& parent = instance->metadata().parent_id();
  return parent.starts_with(kProjectPrefix) ? parent : "";
}

struct State {
  std::shared_ptr<logs::Params> params;
  std::string id;
  std::string query;
};

Status RunLogs(Command& cmd, Args args, State& state) {
  auto id = io::GetResourceID(args.empty() ? "" : args[0], state.id);
  if (!id) return Fail(id.error());
  std::string project = state.params->project_id;
  if (project.empty()) {
    if (auto deps = GetDepsFromContext(cmd.GetContext()); !deps) return Fail(deps.error());
    project = ProjectOfInstance(cmd, *id);
  }
  auto client = logs::BuildClient(cmd, project);
  if (!client) return Fail(client.error());
  return logs::Run(cmd, **client, *state.params, state.query, *id);
}

}  // namespace

std::unique_ptr<Command> NewInstanceLogsCommand() {
  auto [params, flag_set] =
      logs::NewParams({logs::WithBuckets({std::string(kSerialPortBucket)}), logs::WithSince("1d")});
  auto state = std::make_shared<State>();
  state->params = params;
  flag_set->StringVar(&state->id, "id", "", "ID of the resource.");
  flag_set->StringVar(&state->query, "query", "",
                      "Filter log entries using LogQL syntax.\nFor more information see " +
                          std::string(logging::kQueryLanguageDocs) + ".");

  auto cmd = std::make_unique<Command>("logs [id]");
  cmd->SetShort("Show logs for Instance");
  cmd->SetArgsValidator(MaximumNArgs(1));
  cmd->SetRun([state](Command& c, Args args) { return RunLogs(c, args, *state); });
  // The flags join when the command's flags are first needed, so the tree costs none.
  cmd->AddFlagsBuilder([set = std::move(flag_set)](Command& c) { c.Flags().AddFlagSet(*set); });
  params->RegisterCompletions(*cmd);
  return cmd;
}

}  // namespace quorix::cli::custom::compute
