// The `ai create` pickers: the parent project (the tenant's projects), the compute platform
// and its preset (the project's platforms) and the subnet (the project's subnets), each
// listed, sorted and labelled with the current value marked, a single platform, preset or
// subnet taken without asking, and typing the value by hand whenever a listing fails or
// finds nothing. Also the project's region with its one-entry cache, and the check of a
// given subnet while prompting.
//
//   if (Status s = PromptParentProject(wizard); !s) return s;
//   if (Status s = PromptComputeResources(wizard); !s) return s;
//   if (Status s = PromptOrValidateSubnet(wizard); !s) return s;
//
// Everything runs on the wizard's SDK, call context, streams and prompter (wizard.deps);
// without an SDK nothing is listed and values are asked for by hand. Warnings go to the
// error stream; prompt errors (interrupt, end of input) come back unchanged. The platform
// and subnet lookups go through replaceable slots (PickerLookups) so that a test can answer
// them.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/vpc/v1/subnet.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

// ---- Project.

/// Lets the user choose the parent project among the tenant's visible projects (or type
/// its ID) and stores it with SetParentProjectFromPrompt.
Status PromptParentProject(InteractiveCreateImpl& wizard);
/// The "Parent project ID" prompt with `default_project` pre-filled, stored without region.
Status InputParentIdManually(InteractiveCreateImpl& wizard, std::string_view default_project);
/// Stores `id` as the parent; a different parent clears the region, its cache and the
/// subnet, platform and preset (those three unless their flags were given). A non-empty
/// `region` fills the region cache for `id`.
void SetParentProjectFromPrompt(InteractiveCreateImpl& wizard, std::string_view id,
                                std::string_view region);
/// The tenant's projects (every page), without those in a hidden state, `current` first
/// and the rest by name and ID; empty without a call when the SDK has no tenant. A failed
/// call is an auxiliary-call error.
Result<std::vector<::quorix::iam::v2::Project>> ListInteractiveProjects(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view current);
/// `projects` with a bare record of `current` in front when none of them has that ID.
std::vector<::quorix::iam::v2::Project> WithCurrentProjectFallback(
    std::vector<::quorix::iam::v2::Project> projects, std::string_view current);
/// The region of the parent project: from the cache when it holds this project, else read
/// from the project service (an auxiliary-call error when that fails) and cached. Empty
/// without a parent.
Result<std::string> ResolveProjectRegion(InteractiveCreateImpl& wizard);

// ---- Platform and preset.

/// Fills the platform and the preset that --platform and --preset leave open.
Status PromptComputeResources(InteractiveCreateImpl& wizard);
/// Lets the user choose one of the project's platforms (or type one); the platform chosen
/// or looked up, none when it was typed and could not be read. `preset_wanted` says whether
/// a preset is still to be chosen after it (it changes the warnings and the fallbacks).
Result<std::optional<::quorix::compute::v1::Platform>> PromptPlatform(InteractiveCreateImpl& wizard,
                                                                      bool preset_wanted);
/// The "Platform" prompt, then the platform looked up by name when an SDK and a parent
/// allow it; when that fails and a preset is wanted, the "Preset" prompt.
Result<std::optional<::quorix::compute::v1::Platform>> InputPlatformManually(
    InteractiveCreateImpl& wizard, bool preset_wanted);
/// Stores the platform's name (when it has one) and returns the platform.
const ::quorix::compute::v1::Platform& SetInteractivePlatform(
    InteractiveCreateImpl& wizard, const ::quorix::compute::v1::Platform& platform);
/// Stores the trimmed `name`; a different name clears the preset.
void SetInteractivePlatformName(InteractiveCreateImpl& wizard, std::string_view name);
/// Lets the user choose one of the platform's presets (one is taken without asking, none
/// is the invalid-argument error "no presets for platform %s found, ...").
Status PromptPreset(InteractiveCreateImpl& wizard, const ::quorix::compute::v1::Platform& platform);
/// The "Preset" prompt; the trimmed answer is stored.
Status InputPresetManually(InteractiveCreateImpl& wizard);

// ---- Subnet.

/// Checks a given subnet against the parent project: one that is missing, malformed or of
/// another project sends the user to the subnet picker; one that cannot be read otherwise
/// only warns. Nothing is asked without a subnet.
Status PromptOrValidateSubnet(InteractiveCreateImpl& wizard);
/// Lets the user choose one of the project's subnets (or type its ID).
Status PromptSubnet(InteractiveCreateImpl& wizard);
/// The "Subnet ID" prompt; the trimmed answer is stored.
Status InputRequiredSubnetManually(InteractiveCreateImpl& wizard);
/// Whether a failed subnet read asks the user for another subnet: invalid argument or not
/// found, never for a cancelled or expired context.
bool ShouldPromptForSubnetCorrection(const Error& err);

// ---- Lookups.

/// The service lookups of the pickers (and of the preflight's platform check), replaceable
/// as a whole for tests. Each answers as the service does; the listings walk every page,
/// are sorted by name and ID, and turn a failure into an auxiliary-call error.
struct PickerLookups {
  std::function<Result<std::vector<::quorix::compute::v1::Platform>>(
      const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
      std::string_view project)>
      list_platforms;
  std::function<Result<::quorix::compute::v1::Platform>(
      const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
      std::string_view project, std::string_view name)>
      get_platform;
  std::function<Result<std::vector<::quorix::vpc::v1::Subnet>>(
      const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
      std::string_view project)>
      list_subnets;
  std::function<Result<::quorix::vpc::v1::Subnet>(const vosdk::conn::CallContext& ctx,
                                                  const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                                  std::string_view subnet_id)>
      get_subnet;
};

/// The lookups that the services answer.
PickerLookups DefaultPickerLookups();
/// The lookups in use (the default ones until replaced).
const PickerLookups& InteractivePickerLookups();

/// Replaces the lookups in use for its lifetime; the previous ones come back after it.
class ScopedPickerLookups {
 public:
  explicit ScopedPickerLookups(PickerLookups lookups);
  ~ScopedPickerLookups();
  ScopedPickerLookups(const ScopedPickerLookups&) = delete;
  ScopedPickerLookups& operator=(const ScopedPickerLookups&) = delete;

 private:
  PickerLookups previous_;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_H_
