#include "cli/commands/ai/create/wizard/pickers.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "cli/commands/ai/common/command_name.h"
#include "cli/commands/ai/create/wizard/pickers_labels.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/compute/v1/services.h"
#include "vosdk/services/quorix/iam/v2/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"

namespace quorix::cli::ai {

namespace compute_pb = ::quorix::compute::v1;
namespace iam_pb = ::quorix::iam::v2;
namespace vpc_pb = ::quorix::vpc::v1;

namespace {

constexpr char kEnterProjectManually[] = "Enter project ID manually";
constexpr char kEnterPlatformManually[] = "Enter platform name manually";
constexpr char kEnterPresetManually[] = "Enter preset name manually";
constexpr char kEnterSubnetManually[] = "Enter subnet ID manually";

constexpr char kPlatformRequired[] =
    "platform is required because automatic platform discovery was unsuccessful";
constexpr char kPresetRequired[] =
    "preset is required because automatic preset discovery was unsuccessful";
constexpr char kSubnetRequired[] =
    "subnet ID is required because automatic subnet discovery was unsuccessful";

std::string ParentRequiredMessage() {
  return fmt::format(
      "parent project ID is required because the active profile has no default parent "
      "project; pass --parent-id or run `{} config set parent-id <project-id>`",
      CommandName());
}

Error NoSdkError() {
  return errors::NewInternalError(Error("CLI profile/auth context is not initialized"));
}

// States in which a project cannot take workloads, so the picker leaves it out.
bool HiddenProjectState(int state) {
  switch (state) {
    case iam_pb::ProjectStatus::STATE_UNSPECIFIED:
    case iam_pb::ProjectStatus::PURGING:
    case iam_pb::ProjectStatus::PARKING:
    case iam_pb::ProjectStatus::PARKED:
      return true;
    default:
      return false;
  }
}

// The picker's list with the hand-entry row last; the position chosen, `items.size()` for
// the hand-entry row.
Result<size_t> SelectOrManual(InteractiveCreateImpl& wizard, std::string_view label,
                              std::vector<std::string> items, std::string_view manual) {
  items.emplace_back(manual);
  return wizard.deps.io.prompter->Select(label, items);
}

Result<std::vector<compute_pb::Platform>> ListPlatformsFromService(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view project) {
  if (sdk == nullptr) return Fail(NoSdkError());
  compute_pb::ListPlatformsRequest request;
  request.set_parent_id(std::string(project));
  std::vector<compute_pb::Platform> platforms;
  std::optional<Error> failure;
  vosdk::services::compute::v1::NewPlatformService(sdk)
      ->Filter(ctx, request, {})
      .Run([&](const compute_pb::Platform* item, const Error* err) {
        if (err != nullptr) {
          failure = *err;
          return false;
        }
        platforms.push_back(*item);
        return true;
      });
  if (failure) return Fail(errors::NewExtraCallError(std::move(*failure)));
  std::stable_sort(platforms.begin(), platforms.end(),
                   [](const compute_pb::Platform& a, const compute_pb::Platform& b) {
                     return CompareNameThenId(PlatformName(a), a.metadata().id(), PlatformName(b),
                                              b.metadata().id()) < 0;
                   });
  return platforms;
}

Result<compute_pb::Platform> GetPlatformFromService(const vosdk::conn::CallContext& ctx,
                                                    const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                                    std::string_view project,
                                                    std::string_view name) {
  if (sdk == nullptr) return Fail(NoSdkError());
  ::quorix::common::v1::GetByNameRequest request;
  request.set_parent_id(std::string(project));
  request.set_name(TrimSpace(name));
  return vosdk::services::compute::v1::NewPlatformService(sdk)->GetByName(ctx, request, {});
}

Result<std::vector<vpc_pb::Subnet>> ListSubnetsFromService(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view project) {
  if (sdk == nullptr) return Fail(NoSdkError());
  vpc_pb::ListSubnetsRequest request;
  request.set_parent_id(std::string(project));
  std::vector<vpc_pb::Subnet> subnets;
  std::optional<Error> failure;
  vosdk::services::vpc::v1::NewSubnetService(sdk)
      ->Filter(ctx, request, {})
      .Run([&](const vpc_pb::Subnet* item, const Error* err) {
        if (err != nullptr) {
          failure = *err;
          return false;
        }
        subnets.push_back(*item);
        return true;
      });
  if (failure) return Fail(errors::NewExtraCallError(std::move(*failure)));
  std::stable_sort(subnets.begin(), subnets.end(),
                   [](const vpc_pb::Subnet& a, const vpc_pb::Subnet& b) {
                     return CompareNameThenId(a.metadata().name(), a.metadata().id(),
                                              b.metadata().name(), b.metadata().id()) < 0;
                   });
  return subnets;
}

Result<vpc_pb::Subnet> GetSubnetFromService(const vosdk::conn::CallContext& ctx,
                                            const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                            std::string_view subnet_id) {
  if (sdk == nullptr) return Fail(NoSdkError());
  vpc_pb::GetSubnetRequest request;
  request.set_id(std::string(subnet_id));
  return vosdk::services::vpc::v1::NewSubnetService(sdk)->Get(ctx, request, {});
}

// Process-wide rather than the wizard's: the default lookups live in this library, above
// the wizard's state (interactive_create_impl.h), which cannot hold them. The program
// never replaces them; a test does for its own scope (ScopedPickerLookups), on the one
// thread that runs the wizard.
PickerLookups& CurrentLookups() {
  static PickerLookups* lookups = new PickerLookups(DefaultPickerLookups());
  return *lookups;
}

}  // namespace

// ---- Project.

Status PromptParentProject(InteractiveCreateImpl& wizard) {
  std::string current = TrimSpace(wizard.run.parent_id);
  const std::shared_ptr<vosdk::iface::SDK>& sdk = wizard.deps.sdk;
  if (current.empty() && sdk != nullptr)
    current = TrimSpace(vosdk::iface::WrapSDK(sdk)->ParentID());
  if (sdk == nullptr) return InputParentIdManually(wizard, current);

  auto projects = ListInteractiveProjects(wizard.deps.ctx, sdk, current);
  if (!projects) {
    wizard.Warn(fmt::format("Could not list available projects: {}. Enter project ID manually.",
                            projects.error().Message()));
    return InputParentIdManually(wizard, current);
  }
  if (projects->empty()) return InputParentIdManually(wizard, current);

  std::vector<iam_pb::Project> offered = WithCurrentProjectFallback(std::move(*projects), current);
  std::vector<std::string> labels;
  labels.reserve(offered.size());
  for (const iam_pb::Project& project : offered)
    labels.push_back(ProjectChoiceLabel(project, current));
  auto chosen = SelectOrManual(wizard, "Choose project", std::move(labels), kEnterProjectManually);
  if (!chosen) return Fail(chosen.error());
  if (*chosen >= offered.size()) return InputParentIdManually(wizard, current);
  const iam_pb::Project& project = offered[*chosen];
  SetParentProjectFromPrompt(wizard, project.metadata().id(), project.spec().region());
  return Ok();
}

Status InputParentIdManually(InteractiveCreateImpl& wizard, std::string_view default_project) {
  auto answer =
      InputRequiredString(wizard, "Parent project ID", default_project, ParentRequiredMessage());
  if (!answer) return Fail(answer.error());
  SetParentProjectFromPrompt(wizard, *answer, "");
  return Ok();
}

void SetParentProjectFromPrompt(InteractiveCreateImpl& wizard, std::string_view id,
                                std::string_view region) {
  RunImpl& run = wizard.run;
  const std::string previous = std::exchange(run.parent_id, std::string(id));
  if (run.parent_id != previous) {
    run.region.clear();
    wizard.project_region.clear();
    wizard.project_region_parent_id.clear();
    // A value the command line gave stays: the user asked for it by name.
    if (!wizard.Given("subnet-id")) run.subnet_id.clear();
    if (!wizard.Given("platform")) run.platform.clear();
    if (!wizard.Given("preset")) run.preset.clear();
  }
  if (std::string trimmed = TrimSpace(region); !trimmed.empty()) {
    wizard.project_region = std::move(trimmed);
    wizard.project_region_parent_id = TrimSpace(id);
  }
}

Result<std::vector<iam_pb::Project>> ListInteractiveProjects(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view current) {
  if (sdk == nullptr) return std::vector<iam_pb::Project>{};
  const std::string tenant = TrimSpace(vosdk::iface::WrapSDK(sdk)->TenantID());
  if (tenant.empty()) return std::vector<iam_pb::Project>{};
  iam_pb::ListProjectsRequest request;
  request.set_parent_id(tenant);
  std::vector<iam_pb::Project> projects;
  std::optional<Error> failure;
  vosdk::services::iam::v2::NewProjectService(sdk)
      ->Filter(ctx, request, {})
      .Run([&](const iam_pb::Project* item, const Error* err) {
        if (err != nullptr) {
          failure = *err;
          return false;
        }
        if (!HiddenProjectState(item->status().project_state())) projects.push_back(*item);
        return true;
      });
  if (failure) return Fail(errors::NewExtraCallError(std::move(*failure)));
  const std::string now = TrimSpace(current);
  std::stable_sort(projects.begin(), projects.end(),
                   [&](const iam_pb::Project& a, const iam_pb::Project& b) {
                     const bool a_current = a.metadata().id() == now;
                     const bool b_current = b.metadata().id() == now;
                     if (a_current != b_current) return a_current;
                     return CompareNameThenId(a.metadata().name(), a.metadata().id(),
                                              b.metadata().name(), b.metadata().id()) < 0;
                   });
  return projects;
}

std::vector<iam_pb::Project> WithCurrentProjectFallback(std::vector<iam_pb::Project> projects,
                                                        std::string_view current) {
  const std::string id = TrimSpace(current);
  if (id.empty()) return projects;
  for (const iam_pb::Project& project : projects) {
    if (project.metadata().id() == id) return projects;
  }
  iam_pb::Project bare;
  bare.mutable_metadata()->set_id(id);
  projects.insert(projects.begin(), std::move(bare));
  return projects;
}

Result<std::string> ResolveProjectRegion(InteractiveCreateImpl& wizard) {
  const std::string project = TrimSpace(wizard.run.parent_id);
  if (project.empty()) return std::string();
  if (wizard.project_region_parent_id == project) return wizard.project_region;
  if (wizard.deps.sdk == nullptr) return Fail(NoSdkError());
  iam_pb::GetProjectRequest request;
  request.set_id(project);
  auto got = vosdk::services::iam::v2::NewProjectService(wizard.deps.sdk)
                 ->Get(wizard.deps.ctx, request, {});
  if (!got) return Fail(errors::NewExtraCallError(std::move(got).error()));
  wizard.project_region = TrimSpace(got->spec().region());
  wizard.project_region_parent_id = project;
  return wizard.project_region;
}

// ---- Platform and preset.

Status PromptComputeResources(InteractiveCreateImpl& wizard) {
  const bool platform_given = wizard.Given("platform");
  const bool preset_given = wizard.Given("preset");
  if (platform_given && preset_given) return Ok();
  const std::string parent = TrimSpace(wizard.run.parent_id);
  if (parent.empty()) return Ok();

  if (platform_given) {
    if (wizard.deps.sdk == nullptr) return InputPresetManually(wizard);
    auto platform = InteractivePickerLookups().get_platform(wizard.deps.ctx, wizard.deps.sdk,
                                                            parent, wizard.run.platform);
    if (!platform) {
      wizard.Warn(fmt::format("Could not load presets for platform {}: {}. Enter preset manually.",
                              wizard.run.platform, platform.error().Message()));
      return InputPresetManually(wizard);
    }
    return PromptPreset(wizard, *platform);
  }

  // Choosing the platform clears the preset of another one; a preset the command line
  // gave stays, as the hand entry promises ("Using provided preset").
  const std::string given_preset = wizard.run.preset;
  auto platform = PromptPlatform(wizard, /*preset_wanted=*/!preset_given);
  if (preset_given) wizard.run.preset = given_preset;
  if (!platform) return Fail(platform.error());
  if (!preset_given && *platform) return PromptPreset(wizard, **platform);
  return Ok();
}

Result<std::optional<compute_pb::Platform>> PromptPlatform(InteractiveCreateImpl& wizard,
                                                           bool preset_wanted) {
  const std::string_view phrase =
      preset_wanted ? "Enter platform and preset manually" : "Enter platform manually";
  // Without an SDK there is nothing to list; the values are typed.
  if (wizard.deps.sdk == nullptr) return InputPlatformManually(wizard, preset_wanted);
  auto platforms = InteractivePickerLookups().list_platforms(wizard.deps.ctx, wizard.deps.sdk,
                                                             TrimSpace(wizard.run.parent_id));
  if (!platforms) {
    wizard.Warn(fmt::format("Could not list compute platforms: {}. {}.",
                            platforms.error().Message(), phrase));
    return InputPlatformManually(wizard, preset_wanted);
  }
  if (platforms->empty()) {
    wizard.Warn(fmt::format("No compute platforms found. {}.", phrase));
    return InputPlatformManually(wizard, preset_wanted);
  }
  if (platforms->size() == 1) {
    return std::optional<compute_pb::Platform>(SetInteractivePlatform(wizard, platforms->front()));
  }
  auto chosen =
      SelectOrManual(wizard, "Choose platform",
                     PlatformChoiceLabels(*platforms, wizard.run.platform), kEnterPlatformManually);
  if (!chosen) return Fail(chosen.error());
  if (*chosen >= platforms->size()) return InputPlatformManually(wizard, preset_wanted);
  return std::optional<compute_pb::Platform>(SetInteractivePlatform(wizard, (*platforms)[*chosen]));
}

Result<std::optional<compute_pb::Platform>> InputPlatformManually(InteractiveCreateImpl& wizard,
                                                                  bool preset_wanted) {
  auto answer = InputRequiredString(wizard, "Platform", wizard.run.platform, kPlatformRequired);
  if (!answer) return Fail(answer.error());
  SetInteractivePlatformName(wizard, *answer);
  const std::string parent = TrimSpace(wizard.run.parent_id);
  if (wizard.deps.sdk == nullptr || parent.empty()) return std::optional<compute_pb::Platform>();
  auto platform = InteractivePickerLookups().get_platform(wizard.deps.ctx, wizard.deps.sdk, parent,
                                                          wizard.run.platform);
  if (platform) return std::optional<compute_pb::Platform>(std::move(*platform));
  wizard.Warn(fmt::format("Could not load presets for platform {}: {}.{}", wizard.run.platform,
                          platform.error().Message(),
                          preset_wanted
                              ? " Enter preset manually."
                              : " Using provided preset; backend create will validate it."));
  if (preset_wanted) {
    if (Status s = InputPresetManually(wizard); !s) return Fail(s.error());
  }
  return std::optional<compute_pb::Platform>();
}

const compute_pb::Platform& SetInteractivePlatform(InteractiveCreateImpl& wizard,
                                                   const compute_pb::Platform& platform) {
  if (std::string name = PlatformName(platform); !name.empty()) {
    SetInteractivePlatformName(wizard, name);
  }
  return platform;
}

void SetInteractivePlatformName(InteractiveCreateImpl& wizard, std::string_view name) {
  std::string trimmed = TrimSpace(name);
  if (trimmed == wizard.run.platform) return;
  // A preset belongs to its platform.
  wizard.run.preset.clear();
  wizard.run.platform = std::move(trimmed);
}

Status PromptPreset(InteractiveCreateImpl& wizard, const compute_pb::Platform& platform) {
  std::vector<compute_pb::Preset> presets(platform.spec().presets().begin(),
                                          platform.spec().presets().end());
  if (presets.empty()) {
    return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
        "no presets for platform {} found, specify other platform using --platform flag",
        wizard.run.platform))));
  }
  if (presets.size() == 1) {
    wizard.run.preset = presets.front().name();
    return Ok();
  }
  std::stable_sort(presets.begin(), presets.end(),
                   [](const compute_pb::Preset& a, const compute_pb::Preset& b) {
                     return ComparePresetsByResources(a, b) < 0;
                   });
  std::vector<std::string> labels;
  labels.reserve(presets.size());
  for (const compute_pb::Preset& preset : presets) {
    labels.push_back(PresetChoiceLabel(preset, wizard.run.preset));
  }
  auto chosen = SelectOrManual(wizard, "Choose preset", std::move(labels), kEnterPresetManually);
  if (!chosen) return Fail(chosen.error());
  if (*chosen >= presets.size()) return InputPresetManually(wizard);
  wizard.run.preset = presets[*chosen].name();
  return Ok();
}

Status InputPresetManually(InteractiveCreateImpl& wizard) {
  auto answer = InputRequiredString(wizard, "Preset", wizard.run.preset, kPresetRequired);
  if (!answer) return Fail(answer.error());
  wizard.run.preset = std::move(*answer);
  return Ok();
}

// ---- Subnet.

Status PromptOrValidateSubnet(InteractiveCreateImpl& wizard) {
  if (TrimSpace(wizard.run.subnet_id).empty()) return Ok();
  if (wizard.deps.sdk == nullptr || TrimSpace(wizard.run.parent_id).empty()) return Ok();
  while (true) {
    const std::string subnet_id = TrimSpace(wizard.run.subnet_id);
    auto subnet =
        InteractivePickerLookups().get_subnet(wizard.deps.ctx, wizard.deps.sdk, subnet_id);
    if (!subnet) {
      if (!ShouldPromptForSubnetCorrection(subnet.error())) {
        wizard.Warn(fmt::format(
            "Could not validate subnet {}: {}. Backend create will validate subnet access and "
            "compatibility.",
            subnet_id, subnet.error().Message()));
        return Ok();
      }
      wizard.Warn(
          fmt::format("subnet {} could not be validated: {}", subnet_id, subnet.error().Message()));
    } else {
      const std::string parent = TrimSpace(subnet->metadata().parent_id());
      if (parent.empty() || parent == wizard.run.parent_id) return Ok();
      wizard.Warn(
          fmt::format("subnet {} belongs to {}, not {}", subnet_id, parent, wizard.run.parent_id));
    }
    if (Status s = PromptSubnet(wizard); !s) return s;
  }
}

Status PromptSubnet(InteractiveCreateImpl& wizard) {
  const std::string parent = TrimSpace(wizard.run.parent_id);
  if (parent.empty()) return Ok();
  if (wizard.deps.sdk == nullptr) return InputRequiredSubnetManually(wizard);
  auto subnets = InteractivePickerLookups().list_subnets(wizard.deps.ctx, wizard.deps.sdk, parent);
  if (!subnets) {
    wizard.Warn(fmt::format("Could not list subnets: {}. Enter subnet ID manually.",
                            subnets.error().Message()));
    return InputRequiredSubnetManually(wizard);
  }
  if (subnets->empty()) {
    wizard.Warn("No subnets found. Enter subnet ID manually.");
    return InputRequiredSubnetManually(wizard);
  }
  if (subnets->size() == 1) {
    // The one subnet is taken without asking, unless it is the one being corrected: taking
    // it again would check the same subnet for ever.
    if (subnets->front().metadata().id() == TrimSpace(wizard.run.subnet_id)) {
      return InputRequiredSubnetManually(wizard);
    }
    wizard.run.subnet_id = subnets->front().metadata().id();
    return Ok();
  }
  std::vector<std::string> labels;
  labels.reserve(subnets->size());
  for (const vpc_pb::Subnet& subnet : *subnets) {
    labels.push_back(SubnetChoiceLabel(subnet, wizard.run.subnet_id));
  }
  auto chosen = SelectOrManual(wizard, "Choose subnet", std::move(labels), kEnterSubnetManually);
  if (!chosen) return Fail(chosen.error());
  if (*chosen >= subnets->size()) return InputRequiredSubnetManually(wizard);
  wizard.run.subnet_id = (*subnets)[*chosen].metadata().id();
  return Ok();
}

Status InputRequiredSubnetManually(InteractiveCreateImpl& wizard) {
  auto answer = InputRequiredString(wizard, "Subnet ID", wizard.run.subnet_id, kSubnetRequired);
  if (!answer) return Fail(answer.error());
  wizard.run.subnet_id = std::move(*answer);
  return Ok();
}

bool ShouldPromptForSubnetCorrection(const Error& err) {
  if (IsContextDoneError(err)) return false;
  const grpc::StatusCode code = GrpcStatusCode(err);
  return code == grpc::StatusCode::INVALID_ARGUMENT || code == grpc::StatusCode::NOT_FOUND;
}

// ---- Lookups.

PickerLookups DefaultPickerLookups() {
  return {.list_platforms = ListPlatformsFromService,
          .get_platform = GetPlatformFromService,
          .list_subnets = ListSubnetsFromService,
          .get_subnet = GetSubnetFromService};
}

const PickerLookups& InteractivePickerLookups() { return CurrentLookups(); }

ScopedPickerLookups::ScopedPickerLookups(PickerLookups lookups)
    : previous_(std::exchange(CurrentLookups(), std::move(lookups))) {}

ScopedPickerLookups::~ScopedPickerLookups() { CurrentLookups() = std::move(previous_); }

}  // namespace quorix::cli::ai
