// How the `ai create` pickers order and show their candidates: projects, compute platforms,
// presets and subnets. Each label ends in " [current]" for the value the wizard holds:
//
//   project-e00a (research, region=eu-north1, state=active) [current]
//   H100 NVLink (gpu-h100-sxm)
//   1gpu-16vcpu-200gb (16 vCPU, 200 GiB RAM, 1 GPU)
//   vpcsubnet-e00a (default, network=vpcnetwork-e00a)
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_LABELS_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_LABELS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorix/compute/v1/platform.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/vpc/v1/subnet.pb.h"

namespace quorix::cli::ai {

/// Orders by the trimmed names, then by the trimmed IDs, byte by byte: negative, zero or
/// positive.
int CompareNameThenId(std::string_view name_a, std::string_view id_a, std::string_view name_b,
                      std::string_view id_b);
/// Orders presets by vCPUs, then memory, then GPUs (absent resources count as zero), then
/// by name byte by byte.
int ComparePresetsByResources(const ::quorix::compute::v1::Preset& a,
                              const ::quorix::compute::v1::Preset& b);

/// The trimmed name of a platform, and its trimmed human-readable name.
std::string PlatformName(const ::quorix::compute::v1::Platform& platform);
std::string PlatformDescription(const ::quorix::compute::v1::Platform& platform);

/// "<id> (<name>, region=<region>, state=<state>)", each part only when present, the
/// parentheses only with a part.
std::string ProjectChoiceLabel(const ::quorix::iam::v2::Project& project, std::string_view current);
/// The description, or the name without one; with `tie` "<description> (<name>)".
std::string PlatformChoiceLabelWithTiebreaker(const ::quorix::compute::v1::Platform& platform,
                                              std::string_view current, bool tie);
/// One label per platform, in order; a description two platforms share gets the name beside.
std::vector<std::string> PlatformChoiceLabels(
    std::span<const ::quorix::compute::v1::Platform> platforms, std::string_view current);
/// "<name> (<n> vCPU, <n> GiB RAM[, <n> GPU])".
std::string PresetChoiceLabel(const ::quorix::compute::v1::Preset& preset,
                              std::string_view current);
/// "<id> (<name>, network=<network>)", each part only when present.
std::string SubnetChoiceLabel(const ::quorix::vpc::v1::Subnet& subnet, std::string_view current);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PICKERS_LABELS_H_
