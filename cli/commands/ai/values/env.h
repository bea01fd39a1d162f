// Environment variables of a workload's container: plain KEY=VALUE entries and
// KEY=SECRET_SELECTOR entries whose value the secrets store holds.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_ENV_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_ENV_H_

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// One environment variable.
struct Env {
  std::string name;
  /// The plain value; empty for a secret-backed variable.
  std::string value;
  /// Set only for a secret-backed variable.
  std::optional<KeepCaskSecretRef> keepcask_secret;
  friend bool operator==(const Env&, const Env&) = default;
};

/// The variables of `plain` (in order, split at the first "="; empty names and values
/// and repeated names pass) followed by those of `secrets` (in order), each selector
/// resolved under `parent_id` through the secrets store. The first bad entry ends the
/// resolution with an invalid-argument error: "invalid env format: %s, expected
/// key=value", "invalid KeepCask env format: %s, expected KEY=SECRET_SELECTOR",
/// "environment variable %q cannot use both value and KeepCask secret", "environment
/// variable %q cannot use multiple KeepCask secret sources", "failed to resolve KeepCask
/// env reference %q: <cause>" (a failed call keeps its auxiliary-call kind inside).
Result<std::vector<Env>> ResolveEnvVars(const vosdk::conn::CallContext& ctx,
                                        const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                        std::string_view parent_id,
                                        std::span<const std::string> plain,
                                        std::span<const std::string> secrets);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_ENV_H_
