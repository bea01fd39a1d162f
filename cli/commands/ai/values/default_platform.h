// The platform and shared-memory size a workload gets when the user names none: a job, an
// endpoint and a Duzezo are created with the same defaults.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_DEFAULT_PLATFORM_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_DEFAULT_PLATFORM_H_

#include <string_view>

namespace quorix::cli::ai {

/// The north region's GPU platform for a workload there, else the default GPU platform.
/// Without a region, the project's routing code tells whether it is in the north region.
constexpr std::string_view DefaultPlatform(std::string_view region, std::string_view routing_code) {
  const bool north = region == "eu-north1" || (region.empty() && routing_code == "e00");
  return north ? "gpu-h100-sxm" : "gpu-h200-sxm";
}

/// The shared-memory size of a workload on a GPU platform that names none.
inline constexpr std::string_view kDefaultGpuShmSize = "16Gi";

/// Whether `platform` is a GPU platform (its name begins "gpu-").
constexpr bool IsGpuPlatform(std::string_view platform) { return platform.starts_with("gpu-"); }

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_DEFAULT_PLATFORM_H_
