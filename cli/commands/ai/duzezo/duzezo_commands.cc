#include "cli/commands/ai/duzezo/duzezo_commands.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cli/aiassistant/assistant_config.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/add_if_any.h"
#include "cli/commands/ai/common/workload/api_calls.h"
#include "cli/commands/ai/common/workload/create_deps.h"
#include "cli/commands/ai/duzezo/templates.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"

namespace quorix::cli::ai {

Status RunDuzezoCreate(DuzezoRunImpl& run, const CreateDeps& deps, bool validate_only) {
  if (Status s = run.Init(deps); !s) return s;
  if (!validate_only) return run.Create(deps, /*dry_run=*/false);
  if (Status s = run.Create(deps, /*dry_run=*/true); !s) return s;
  *deps.io.out << "Duzezo validation succeeded; no resource was created.\n";
  return Ok();
}

std::unique_ptr<Command> DuzezoCreateCmd() {
  auto run = std::make_shared<DuzezoRunImpl>();
  auto cmd = std::make_unique<Command>("create");
  cmd->SetAnnotation(kApiCalls,
                     WorkloadCreateCalls("quorix.ai.v1.DuzezoService quorix.ai.v1.JobService"));
  cmd->SetShort("Creates a Duzezo.");
  cmd->SetLong(kDuzezoCreateLong);
  cmd->SetArgsValidator(NoArgs);
  cmd->AddFlagsBuilder([run](Command& c) {
    std::unique_ptr<flags::FlagSet> own = run->NewFlagSet();
    for (const std::shared_ptr<flags::Flag>& flag : own->Shared()) c.Flags().AddFlagIfAbsent(flag);
  });
  cmd->SetRun(RunWithDeps([run](CommandRun& c, Args, const Deps& deps) -> Status {
    const CreateDeps create = CreateDepsOf(c, deps);
    bool validate_only = run->dry_run;
    if (!validate_only) {
      std::optional<aiassistant::AssistantConfig> assistant =
          aiassistant::ReadAssistantEnv(deps.env);
      validate_only = assistant && assistant->validate_only;
    }
    return RunDuzezoCreate(*run, create, validate_only);
  }));
  return cmd;
}

void AddDuzezoCommands(Command& duzezo, const DuzezoAdditions& additions) {
  duzezo.AddCommand(DuzezoCreateCmd());
  if (additions.list) AddIfAny(duzezo, additions.list());
  duzezo.AddCommand(DuzezoTemplateCmd());
  if (additions.logs) AddIfAny(duzezo, additions.logs());
  if (additions.ssh) AddIfAny(duzezo, additions.ssh());
}

}  // namespace quorix::cli::ai
