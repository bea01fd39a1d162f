#include "cli/commands/ai/create/wizard/interactive_create.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/command_name.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/random_name.h"
#include "cli/commands/ai/common/workload/api_calls.h"
#include "cli/commands/ai/common/workload/create_deps.h"
#include "cli/commands/ai/create/wizard/duzezo_prompts.h"
#include "cli/commands/ai/create/wizard/editable_fields.h"
#include "cli/commands/ai/create/wizard/pickers.h"
#include "cli/commands/ai/create/wizard/preflight_checks.h"
#include "cli/commands/ai/create/wizard/preview.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "conversion/normalizers/unicode.h"

namespace quorix::cli::ai {
namespace {

Status FailInvalid(std::string message) {
  return Fail(errors::NewInvalidArgumentError(Error(std::move(message))));
}

// The flags of `names` given on the command line, as "--a, --b" in the order of `names`.
std::string GivenFlags(const InteractiveCreateImpl& wizard,
                       const std::vector<std::string_view>& names) {
  std::string given;
  for (std::string_view name : names) {
    if (!wizard.Given(name)) continue;
    if (!given.empty()) given += ", ";
    given += "--" + std::string(name);
  }
  return given;
}

struct FlagTable {
  std::vector<std::string_view> names;
  const char* message;
};

const FlagTable kNotForDuzezo{{"restart-policy", "timeout", "auth", "token", "token-secret",
                               "registry-username", "registry-password", "preemptible", "on-demand",
                               "follows-spot-price", "spot-pricing-policy-id"},
                              "unsupported Duzezo flags: {}"};
const FlagTable kDuzezoOnly{
    {"template", "input", "workspace-path", "primary-route-port", "auth-token-secret"},
    "duzezo-only flags require --type=duzezo: {}"};
const FlagTable kJobOnly{{"restart-policy", "timeout"},
                         "job-only flags cannot be used when --type=endpoint: {}"};
const FlagTable kEndpointOnly{{"public", "auth", "token", "token-secret"},
                              "endpoint-only flags cannot be used when --type=job: {}"};

Status PreviewLoop(InteractiveCreateImpl& wizard) {
  while (true) {
    PrintPreview(wizard);
    auto action =
        wizard.deps.io.prompter->Select("Choose action", {"Create", "Edit values", "Cancel"});
    if (!action) return Fail(action.error());
    switch (*action) {
      case 0: {
        auto done = CreateWithPreflight(wizard, [&wizard](bool generate_token) {
          return InitWorkload(wizard, generate_token);
        });
        if (!done) return Fail(done.error());
        if (*done) return Ok();
        break;
      }
      case 1:
        if (Status s = EditValue(wizard); !s) {
          if (!ShouldReturnToPreviewAfterEditError(s.error())) return s;
          wizard.Warn(s.error().Message());
        }
        break;
      default:
        *wizard.deps.io.out << "Creation cancelled.\n";
        return Ok();
    }
  }
}

}  // namespace

std::unique_ptr<flags::FlagSet> NewInteractiveFlagSet(InteractiveCreateOptions& options) {
  auto fs = std::make_unique<flags::FlagSet>("create");
  fs->StringVar(&options.kind, "type", "",
                "Workload type: job, endpoint, or duzezo. Select a type when omitted.");
  AddCommonFlagsWithOptions(*fs, options.run, /*with_ssh_key=*/true);
  AddPricingModelFlags(*fs, options.run);
  AddEndpointFlags(*fs, options.run);
  AddJobFlags(*fs, options.run);
  std::unique_ptr<flags::FlagSet> duzezo = options.duzezo.SpecificFlagSet();
  for (const std::shared_ptr<flags::Flag>& flag : duzezo->Shared()) fs->AddFlagIfAbsent(flag);
  return fs;
}

std::set<std::string, std::less<>> FlagsGiven(const flags::FlagSet& fs) {
  std::set<std::string, std::less<>> given;
  fs.Visit([&given](const flags::Flag& flag) { given.emplace(flag.Name()); });
  return given;
}

Result<InteractiveCreateOptions> ParseInteractiveCreateOptions(std::span<const std::string> argv) {
  // The flags stay bound to these options; the result is a copy.
  auto options = std::make_unique<InteractiveCreateOptions>();
  std::unique_ptr<flags::FlagSet> fs = NewInteractiveFlagSet(*options);
  if (Status s = fs->Parse(argv); !s) return Fail(std::move(s).error());
  options->given = FlagsGiven(*fs);
  return *options;
}

std::unique_ptr<InteractiveCreateImpl> NewInteractiveCreate(const InteractiveCreateOptions& options,
                                                            const InteractiveCreateDeps& deps) {
  auto wizard = std::make_unique<InteractiveCreateImpl>();
  wizard->kind = options.kind;
  wizard->run = options.run;
  wizard->duzezo = options.duzezo;
  wizard->given = options.given;
  wizard->deps = deps.create;
  wizard->interactive = deps.interactive;
  return wizard;
}

Status RunInteractiveCreate(const InteractiveCreateOptions& options,
                            const InteractiveCreateDeps& deps) {
  return RunInteractiveCreate(*NewInteractiveCreate(options, deps));
}

Status ResolveKind(InteractiveCreateImpl& wizard) {
  wizard.kind = conversion::normalizers::ToLower(TrimSpace(wizard.kind));
  if (wizard.kind.empty()) {
    if (!wizard.interactive) {
      return FailInvalid(
          "workload type is required; use --type job, --type endpoint, or --type duzezo");
    }
    auto choice =
        wizard.deps.io.prompter->Select("Choose workload type", {"Job", "Endpoint", "Duzezo"});
    if (!choice) return Fail(choice.error());
    static constexpr const char* kKinds[] = {kKindJob, kKindEndpoint, kKindDuzezo};
    wizard.kind = kKinds[*choice];
  }
  if (!wizard.IsJob() && !wizard.IsEndpoint() && !wizard.IsDuzezo()) {
    return FailInvalid(fmt::format("invalid workload type {}; expected job, endpoint, or duzezo",
                                   Quote(wizard.kind)));
  }
  return Ok();
}

Status ValidateTypeSpecificFlags(const InteractiveCreateImpl& wizard) {
  std::vector<const FlagTable*> tables;
  if (wizard.IsDuzezo()) {
    tables = {&kNotForDuzezo};
  } else {
    tables = {&kDuzezoOnly, wizard.IsEndpoint() ? &kJobOnly : &kEndpointOnly};
  }
  for (const FlagTable* table : tables) {
    const std::string given = GivenFlags(wizard, table->names);
    if (!given.empty()) return FailInvalid(fmt::format(fmt::runtime(table->message), given));
  }
  return Ok();
}

bool NeedsPrompt(const InteractiveCreateImpl& wizard) {
  if (wizard.IsDuzezo()) {
    if (!wizard.duzezo.template_id.empty()) return false;
    if (wizard.run.image.empty()) return true;
    return wizard.duzezo.primary_route_port == 0;
  }
  return !wizard.Given("type") || !wizard.Given("image");
}

Status ValidateInteractiveImage(std::string_view image) {
  if (TrimSpace(image).empty()) return FailInvalid(kImageRequiredMessage);
  return Ok();
}

Status PromptOrValidateParentProject(InteractiveCreateImpl& wizard) {
  if (!wizard.Given("parent-id")) return PromptParentProject(wizard);
  while (true) {
    auto parsed = ParseVrid(wizard.run.parent_id);
    if (parsed) return Ok();
    wizard.Warn(parsed.error().Message());
    // What was chosen for the refused project goes with it.
    SetParentID(wizard, "");
    if (Status s = PromptParentProject(wizard); !s) return s;
  }
}

Status PromptOrValidateImage(InteractiveCreateImpl& wizard) {
  if (wizard.IsDuzezo()) return PromptDuzezoContainer(wizard);
  if (wizard.Given("image")) {
    Status valid = ValidateInteractiveImage(wizard.run.image);
    if (valid) return Ok();
    wizard.Warn(valid.error().Message());
  }
  auto image =
      InputRequiredString(wizard, kImagePromptLabel, wizard.run.image, kImageRequiredMessage);
  if (!image) return Fail(image.error());
  wizard.run.image = std::move(*image);
  return Ok();
}

Status PromptMissingValues(InteractiveCreateImpl& wizard) {
  if (!wizard.interactive) {
    if (!NeedsPrompt(wizard)) return Ok();
    const std::string program = CommandName();
    return FailInvalid(fmt::format(
        "interactive input is required. Provide --type and --image, or --template for a Duzezo. "
        "Duzezos without templates also require --primary-route-port. Provide --parent-id if "
        "the profile has no default parent. Run in a TTY to use prompts. Create a profile with "
        "`{0} profile create` or check `{0} profile list`. Set a default project with `{0} "
        "config set parent-id <project-id>`",
        program));
  }
  if (Status s = PromptOrValidateParentProject(wizard); !s) return s;
  if (!wizard.Given("name")) {
    if (wizard.run.name.empty()) wizard.run.name = RandomName(wizard.kind + "-");
    auto name = wizard.deps.io.prompter->Input("Application name", wizard.run.name);
    if (!name) return Fail(name.error());
    wizard.run.name = TrimSpace(*name);
  }
  if (Status s = PromptOrValidateImage(wizard); !s) return s;
  if (Status s = PromptComputeResources(wizard); !s) return s;
  return PromptOrValidateSubnet(wizard);
}

Status InitWorkload(InteractiveCreateImpl& wizard, bool generate_token) {
  if (!wizard.IsDuzezo()) {
    if (Status s = ValidateInteractiveImage(wizard.run.image); !s) return s;
    return wizard.run.Init(wizard.deps, generate_token);
  }
  CopyDuzezoInputs(wizard);
  DuzezoRunImpl& duzezo = wizard.duzezo;
  if (duzezo.template_id.empty() && duzezo.workspace_path.empty()) {
    wizard.duzezo_workspace_path_inferred = true;
  }
  if (Status s = duzezo.Init(wizard.deps); !s) return s;
  RunImpl& run = wizard.run;
  run.parent_id = duzezo.parent_id;
  run.region = duzezo.region;
  run.subnet_id = duzezo.subnet_id;
  run.name = duzezo.name;
  run.platform = duzezo.platform;
  run.preset = duzezo.preset;
  run.disk_size_string = duzezo.disk_size_string;
  run.volumes = duzezo.volumes;
  return Ok();
}

Status EditValue(InteractiveCreateImpl& wizard) {
  std::vector<EditableField> fields = EditableFields(wizard);
  std::vector<std::string> items;
  items.reserve(fields.size() + 1);
  for (const EditableField& field : fields) items.push_back(field.label);
  items.push_back("Back to preview");
  auto choice = wizard.deps.io.prompter->Select("Choose value to edit", items);
  if (!choice) return Fail(choice.error());
  if (*choice >= fields.size()) return Ok();
  if (Status s = fields[*choice].edit(); !s) return s;
  return InitWorkload(wizard, /*generate_token=*/false);
}

Status RunInteractiveCreate(InteractiveCreateImpl& wizard) {
  if (Status s = ResolveKind(wizard); !s) return s;
  wizard.run.endpoint = wizard.IsEndpoint();
  if (Status s = ValidateTypeSpecificFlags(wizard); !s) return s;
  if (Status s = PromptMissingValues(wizard); !s) return s;
  if (Status s = InitWorkload(wizard, /*generate_token=*/false); !s) {
    if (!wizard.interactive || !ShouldReturnToPreviewAfterEditError(s.error())) return s;
    wizard.Warn(s.error().Message());
  }
  if (!wizard.interactive) {
    PrintPreview(wizard);
    return FailInvalid(fmt::format(
        "final confirmation requires an interactive terminal; use `{}` for non-interactive runs",
        ResolvedCommand(wizard, CommandEnvValues(wizard))));
  }
  return PreviewLoop(wizard);
}

std::unique_ptr<Command> InteractiveCreateCmd() {
  auto options = std::make_shared<InteractiveCreateOptions>();
  auto cmd = std::make_unique<Command>("create");
  cmd->SetAnnotation(kApiCalls, WorkloadCreateCalls("quorix.ai.v1.JobService "
                                                    "quorix.ai.v1.EndpointService "
                                                    "quorix.ai.v1.DuzezoService"));
  cmd->SetShort("Interactively creates a Vereziredu ZI job, endpoint, or Duzezo.");
  cmd->SetLong(
      "Interactively creates a Vereziredu ZI job, endpoint, or Duzezo.\n\n"
      "Use `quorix ai <type> create` for scripts and explicit configurations.");
  cmd->SetArgsValidator(NoArgs);
  cmd->AddFlagsBuilder([options](Command& c) {
    std::unique_ptr<flags::FlagSet> own = NewInteractiveFlagSet(*options);
    for (const std::shared_ptr<flags::Flag>& flag : own->Shared()) c.Flags().AddFlagIfAbsent(flag);
  });
  cmd->SetRun(RunWithDeps([options](CommandRun& c, Args, const Deps& deps) -> Status {
    options->given = FlagsGiven(c.RunFlags());
    InteractiveCreateDeps run;
    run.interactive = io::IsInputOutputTerminal();
    run.create = CreateDepsOf(c, deps);
    return RunInteractiveCreate(*options, run);
  }));
  return cmd;
}

}  // namespace quorix::cli::ai
