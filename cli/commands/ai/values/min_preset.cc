#include "cli/commands/ai/values/min_preset.h"

#include <fmt/format.h>

#include <tuple>

#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/compute/v1/services.h"

namespace quorix::cli::ai {

namespace compute = ::quorix::compute::v1;

namespace {

auto Size(const compute::Preset& preset) {
  const compute::PresetResources& r = preset.resources();  // zeros when absent
  return std::make_tuple(r.gpu_count(), r.vcpu_count(), r.memory_gibibytes());
}

}  // namespace

Result<std::string> MinPreset(const compute::Platform& platform, std::string_view name) {
  const auto& presets = platform.spec().presets();
  if (presets.empty()) {
    return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
        "no presets for platform {} found, specify other platform using --platform flag", name))));
  }
  const compute::Preset* best = &presets[0];
  for (const compute::Preset& preset : presets) {
    if (Size(preset) < Size(*best)) best = &preset;
  }
  return best->name();
}

Result<std::string> ResolveMinPreset(const vosdk::conn::CallContext& ctx,
                                     const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                     std::string_view parent_id, std::string_view name) {
  ::quorix::common::v1::GetByNameRequest request;
  request.set_parent_id(std::string(parent_id));
  request.set_name(std::string(name));
  auto platform =
      vosdk::services::compute::v1::NewPlatformService(sdk)->GetByName(ctx, request, {});
  if (!platform) return Fail(errors::NewExtraCallError(std::move(platform).error()));
  return MinPreset(*platform, name);
}

}  // namespace quorix::cli::ai
