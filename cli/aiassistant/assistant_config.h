// Settings that an AI assistant driving the CLI passes in QUORIX_AI_ASSISTANT_EXTERNAL_DATA,
// and the OAuth client ID of the browser sign-in.
//
//   QUORIX_AI_ASSISTANT_EXTERNAL_DATA='{"trace_id": "4bf9…", "validate_only": true}'
#ifndef QUORIX_CLI_AIASSISTANT_ASSISTANT_CONFIG_H_
#define QUORIX_CLI_AIASSISTANT_ASSISTANT_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"

namespace quorix::cli::aiassistant {

/// The variable that carries the settings as a JSON object.
inline constexpr std::string_view kExternalDataEnv = "QUORIX_AI_ASSISTANT_EXTERNAL_DATA";
/// The variable that overrides the sign-in client ID.
inline constexpr std::string_view kOIDCClientIDEnv = "QUORIX_OIDC_CLIENT_ID";
/// The client ID when the variable gives none.
inline constexpr std::string_view kDefaultClientID = "quorix-cli";

struct AssistantConfig {
  /// "trace_id": the run's trace ID instead of a random one.
  std::string trace_id;
  /// "validate_only": generated commands validate their request and make no call.
  bool validate_only = false;
  /// "skip_sdk_init": the run's dependencies get no SDK.
  bool skip_sdk_init = false;

  bool operator==(const AssistantConfig&) const = default;
};

/// Decodes the settings from a JSON text. Keys match the fields in any letter case and
/// unknown keys are ignored; anything that does not decode (not JSON, not an object, a
/// field of the wrong type) gives none.
std::optional<AssistantConfig> ParseAssistantConfig(std::string_view json);

/// The settings in QUORIX_AI_ASSISTANT_EXTERNAL_DATA of `env`; none when the variable is
/// unset, empty or malformed.
std::optional<AssistantConfig> ReadAssistantEnv(const Environment& env);

/// QUORIX_OIDC_CLIENT_ID of `env` without surrounding white space when that is non-empty,
/// else "quorix-cli".
std::string ClientID(const Environment& env);

}  // namespace quorix::cli::aiassistant

#endif  // QUORIX_CLI_AIASSISTANT_ASSISTANT_CONFIG_H_
