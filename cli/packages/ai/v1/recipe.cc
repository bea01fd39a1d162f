#include "cli/packages/ai/v1/recipe.h"

#include <cstddef>

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::generated::ai::v1 {

namespace {

namespace pb = ::quorix::ai::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: an ID argument wherever the request has an `--id` (get, delete and the state
// changes: `restart [id]`, `cancel [id]`), none for get-by-name, which takes at most one
// positional argument and reads it as input only. Create and List get no generated command:
// the hand-written AI commands create and list jobs, endpoints and Duzezos. The state
// changes print the resource their operation names, delete the operation; `operation list
// --all` asks every page with the user's --page-size. Flag names are matched exactly as
// typed (no normaliser). Style: the request flags of the old help in one column, typed as
// the help printer types them (the view, an enum, as "(string)"), its values below its text.
constexpr engine::PackageProfile kProfile{
    .id_argument = engine::IdArgument::kIdFlag,
    .operation_list_all = engine::OperationListAll::kKeepPageSize,
    .method_commands = engine::MethodCommands::kWithoutCreateAndList,
};

constexpr MethodRecipe kEndpointMethods[] = {
    {.method = "GetByName",
     .example = "**Save an endpoint ID by name**\n"
                "```\n"
                "export ENDPOINT_ID=$(quorix ai endpoint get-by-name \\\n"
                "  --name qs-endpoint-nginx --format jsonpath='{.metadata.id}')\n"
                "```\n"
                "\n"
                "**Save an endpoint URL by name**\n"
                "```\n"
                "export ENDPOINT_URL=$(quorix ai endpoint get-by-name --name qs-vllm-chat "
                "--format json \\\n"
                "  | jq -r '.status.public_endpoints[] | select(startswith(\"https://\"))' "
                "| head -1)\n"
                "echo \"ENDPOINT_URL=$ENDPOINT_URL\"\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete an endpoint**\n"
                "```\n"
                "quorix ai endpoint delete --id <endpoint_ID>\n"
                "```"},
    {.method = "Start",
     .example = "**Start an endpoint**\n"
                "```\n"
                "quorix ai endpoint start --id <endpoint_ID>\n"
                "```"},
    {.method = "Stop",
     .example = "**Stop an endpoint**\n"
                "```\n"
                "quorix ai endpoint stop --id <endpoint_ID>\n"
                "```"},
};

constexpr MethodRecipe kJobMethods[] = {
    {.method = "GetByName",
     .example = "**Save a job ID by name**\n"
                "```\n"
                "export JOB_ID=$(quorix ai job get-by-name --name my-job \\\n"
                "  --format jsonpath='{.metadata.id}')\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a job**\n"
                "```\n"
                "quorix ai job delete <job_ID>\n"
                "```"},
    {.method = "Cancel",
     .example = "**Cancel a job**\n"
                "```\n"
                "quorix ai job cancel <job_ID>\n"
                "```"},
};

// In attachment order; the Duzezo commands have no examples. No get exports for --format
// terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.ai.v1.DuzezoService", .anchor = &pb::GetDuzezoRequest::descriptor},
    {.service = "quorix.ai.v1.EndpointService",
     .anchor = &pb::GetEndpointRequest::descriptor,
     .methods = kEndpointMethods},
    {.service = "quorix.ai.v1.JobService",
     .anchor = &pb::GetJobRequest::descriptor,
     .methods = kJobMethods},
};
constexpr const ServiceRecipe* kDuzezo = &kServices[0];
constexpr const ServiceRecipe* kEndpoint = &kServices[1];
constexpr const ServiceRecipe* kJob = &kServices[2];

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::ai::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry hands the commands it builds to the hand-written AI group, which edits them
// (CommandsOf), and lifts its groups into `quorix ai`.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

Commands CommandsOf(std::span<const engine::BuiltCommand> built) {
  Commands c;
  for (const engine::BuiltCommand& b : built) {
    switch (b.kind) {
      case engine::BuiltKind::kVersionGroup:
        c.v1 = b.command;
        break;
      case engine::BuiltKind::kResourceGroup:
        if (b.service == kDuzezo) c.duzezo = b.command;
        if (b.service == kEndpoint) c.endpoint = b.command;
        if (b.service == kJob) c.job = b.command;
        break;
      case engine::BuiltKind::kMethodCommand:
        if (b.method->name != "Get") break;
        if (b.service == kDuzezo) c.generated_duzezo_get = b.command;
        if (b.service == kEndpoint) c.generated_endpoint_get = b.command;
        if (b.service == kJob) c.generated_job_get = b.command;
        break;
    }
  }
  return c;
}

}  // namespace quorix::cli::generated::ai::v1
