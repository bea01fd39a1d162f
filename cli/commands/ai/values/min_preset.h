// The default preset of a platform when the user names none: the smallest one, by GPUs,
// then vCPUs, then memory.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_MIN_PRESET_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_MIN_PRESET_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "quorix/compute/v1/platform.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// The name of `platform`'s smallest preset: the fewest GPUs, then the fewest vCPUs, then
/// the least memory (a preset without resources counts as zero); the earliest of equals.
/// Without presets the invalid-argument error "no presets for platform <name> found,
/// specify other platform using --platform flag", `name` being the platform the user asked for.
Result<std::string> MinPreset(const quorix::compute::v1::Platform& platform, std::string_view name);

/// MinPreset of the platform `name` under `parent_id`, fetched from the platform service
/// (a failed call is an auxiliary-call error).
Result<std::string> ResolveMinPreset(const vosdk::conn::CallContext& ctx,
                                     const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                     std::string_view parent_id, std::string_view name);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_MIN_PRESET_H_
