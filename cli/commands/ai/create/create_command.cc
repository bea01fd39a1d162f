#include "cli/commands/ai/create/create_command.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>

#include "cli/aiassistant/assistant_config.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/command_name.h"
#include "cli/commands/ai/common/workload/api_calls.h"
#include "cli/commands/ai/common/workload/create_deps.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/globals/global_options.h"

namespace quorix::cli::ai {

std::string StaticCreateLongDescription(bool endpoint, std::string_view program) {
  std::string text = fmt::format(
      "Creates {}.\n\n"
      "This command is deterministic and non-interactive. Use it for scripts, config-driven "
      "workflows, CI, and agents.\n\n"
      "For human first-time setup, use the guided `ai create` wizard. Static create commands "
      "report validation errors with recovery hints instead of switching into prompt mode.\n\n"
      "With --async, explicit --format json or yaml returns the full Operation on stdout. Its id "
      "identifies the operation; resource_id identifies the created resource. Use `--format "
      "'jsonpath={{.resource_id}}'` to extract the ID. Submission does not wait for the resource "
      "to become ready or finish.",
      endpoint ? "an endpoint" : "a job");
  if (!endpoint) return text;
  text += fmt::format(
      "\n\n"
      "Exposed ports are reachable over managed URLs (no public IP required), surfaced in the "
      "endpoint's status.public_endpoints:\n"
      "  - an HTTP port (--container-port 8080, or .../http) is served over https://HOST (gRPC "
      "works over the same URL);\n"
      "  - a TCP port (--container-port 6379/tcp) is served over tls://HOST:443 (connect with a "
      "direct-TLS client);\n"
      "  - a UDP port gets no managed URL.\n"
      "\n"
      "Example (two HTTP ports plus one TLS-TCP port):\n"
      "  {} ai endpoint create --image IMAGE --parent-id PROJECT_ID \\\n"
      "    --container-port 8080 --container-port 8081/http --container-port 6379/tcp\n"
      "  -> two https:// URLs and one tls://HOST:443 URL in status.public_endpoints.",
      program);
  return text;
}

Status RunStaticCreate(RunImpl& run, const CreateDeps& deps, bool validate_only,
                       std::string_view program) {
  if (Status s = run.Init(deps, /*generate_token=*/true); !s) {
    return Fail(DecorateStaticCreateInitError(s.error(), program, run.Kind()));
  }
  if (validate_only) {
    auto checked = run.Create(deps, /*dry_run=*/true);
    if (!checked)
      return Fail(DecorateStaticCreateRuntimeError(checked.error(), program, run.Kind()));
    *deps.io.out << run.Title() << " validation succeeded; no resource was created.\n";
    return Ok();
  }
  auto created = run.Create(deps, /*dry_run=*/false);
  if (!created) return Fail(DecorateStaticCreateRuntimeError(created.error(), program, run.Kind()));
  return Ok();
}

std::unique_ptr<Command> CreateCmd(bool endpoint) {
  auto run = std::make_shared<RunImpl>(endpoint);
  auto cmd = std::make_unique<Command>("create");
  cmd->SetAnnotation(kApiCalls,
                     WorkloadCreateCalls("quorix.ai.v1.JobService quorix.ai.v1.EndpointService"));
  cmd->SetShort(std::string(endpoint ? "Creates an endpoint." : "Creates a job."));
  cmd->SetLong(StaticCreateLongDescription(endpoint, CommandName()));
  cmd->SetArgsValidator(NoArgs);
  cmd->AddFlagsBuilder([run](Command& c) {
    std::unique_ptr<flags::FlagSet> own = NewFlagSet(*run);
    for (const std::shared_ptr<flags::Flag>& flag : own->Shared()) c.Flags().AddFlagIfAbsent(flag);
  });
  cmd->SetRun(RunWithDeps([run](CommandRun& c, Args, const Deps& deps) -> Status {
    const CreateDeps create = CreateDepsOf(c, deps);
    std::optional<aiassistant::AssistantConfig> assistant = aiassistant::ReadAssistantEnv(deps.env);
    const bool validate_only = run->dry_run || (assistant && assistant->validate_only);
    return RunStaticCreate(*run, create, validate_only, CommandName());
  }));
  return cmd;
}

}  // namespace quorix::cli::ai
