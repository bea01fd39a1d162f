#include "cli/commands/ai/ai_commands.h"

#include <utility>

#include "cli/commands/ai/common/add_if_any.h"
#include "cli/commands/ai/common/log_stream.h"
#include "cli/commands/ai/get/get_command.h"
#include "cli/commands/ai/list/list_command.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

// Takes the generated `get` out of `group` and adds the readable one.
void ReplaceGet(Command& group, Command* generated, std::unique_ptr<Command> readable) {
  if (generated != nullptr) static_cast<void>(group.RemoveCommand(generated));
  group.AddCommand(std::move(readable));
}

std::unique_ptr<Command> Logs(const TreeAdditions& additions, msp::ParentGetterMap getters) {
  if (!additions.logs) return nullptr;
  return additions.logs(kLogBucket, kLogLabel, std::move(getters));
}

}  // namespace

msp::ParentGetter JobParentGetter() {
  return msp::MSPParentGetter<pb::GetJobRequest>(&clients::NewJobService);
}

msp::ParentGetter EndpointParentGetter() {
  return msp::MSPParentGetter<pb::GetEndpointRequest>(&clients::NewEndpointService);
}

msp::ParentGetter DuzezoParentGetter() {
  return msp::MSPParentGetter<pb::GetDuzezoRequest>(&clients::NewDuzezoService);
}

void AddCustomCommands(const generated::ai::v1::Commands& tree, const TreeAdditions& additions) {
  if (tree.v1 != nullptr) {
    tree.v1->AddCommand(NewGetCommand());
    tree.v1->AddCommand(NewListCommand());
    if (additions.interactive_create) AddIfAny(*tree.v1, additions.interactive_create());
  }
  if (tree.job != nullptr) tree.job->AddCommand(NewJobListCommand());
  if (tree.endpoint != nullptr) tree.endpoint->AddCommand(NewEndpointListCommand());
  if (tree.job != nullptr) ReplaceGet(*tree.job, tree.generated_job_get, NewJobGetCommand());
  if (tree.endpoint != nullptr)
    ReplaceGet(*tree.endpoint, tree.generated_endpoint_get, NewEndpointGetCommand());

  if (tree.v1 != nullptr) {
    auto logs = Logs(additions, {{"aijob", JobParentGetter()},
                                 {"aiendpoint", EndpointParentGetter()},
                                 {"duzezo", DuzezoParentGetter()}});
    if (logs != nullptr) logs->SetShort("Gets logs for the specified job, endpoint, or Duzezo.");
    AddIfAny(*tree.v1, std::move(logs));
  }
  if (tree.job != nullptr) {
    if (additions.static_create) AddIfAny(*tree.job, additions.static_create(false));
    AddIfAny(*tree.job, Logs(additions, {{"aijob", JobParentGetter()}}));
    if (additions.ssh) AddIfAny(*tree.job, additions.ssh("job"));
  }
  if (tree.endpoint != nullptr) {
    if (additions.static_create) AddIfAny(*tree.endpoint, additions.static_create(true));
    AddIfAny(*tree.endpoint, Logs(additions, {{"aiendpoint", EndpointParentGetter()}}));
    if (additions.ssh) AddIfAny(*tree.endpoint, additions.ssh("endpoint"));
  }
  if (tree.duzezo != nullptr) {
    ReplaceGet(*tree.duzezo, tree.generated_duzezo_get, NewDuzezoGetCommand());
    if (additions.duzezo) additions.duzezo(*tree.duzezo);
  }
  if (tree.job != nullptr && additions.job_run) AddIfAny(*tree.job, additions.job_run());
}

void AddCustomCommands(std::span<const engine::BuiltCommand> built) {
  AddCustomCommands(generated::ai::v1::CommandsOf(built), ProgramAdditions());
}

}  // namespace quorix::cli::ai
