#include "cli/aiassistant/assistant_config.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/environment.h"
#include "base/text.h"

namespace quorix::cli::aiassistant {
std::optional<AssistantConfig> ParseAssistantConfig(std::string_view json) {
  // A document that fails to parse is discarded, not an error.
  nlohmann::ordered_json doc =
      nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::nullopt;
  AssistantConfig config;
  // null decodes into the zero settings, as an empty object does.
  if (doc.is_null()) return config;
  if (!doc.is_object()) return std::nullopt;
  // Keys are visited in document order, so of two spellings of one key the last wins.
  for (const auto& [key, value] : doc.items()) {
    if (EqualFoldAscii(key, "trace_id")) {
      if (value.is_null()) continue;
      if (!value.is_string()) return std::nullopt;
      config.trace_id = value.get<std::string>();
    } else if (EqualFoldAscii(key, "validate_only")) {
      if (value.is_null()) continue;
      if (!value.is_boolean()) return std::nullopt;
      config.validate_only = value.get<bool>();
    } else if (EqualFoldAscii(key, "skip_sdk_init")) {
      if (value.is_null()) continue;
      if (!value.is_boolean()) return std::nullopt;
      config.skip_sdk_init = value.get<bool>();
    }
  }
  return config;
}

std::optional<AssistantConfig> ReadAssistantEnv(const Environment& env) {
  const std::string value = env.Value(kExternalDataEnv);
  if (value.empty()) return std::nullopt;
  return ParseAssistantConfig(value);
}

std::string ClientID(const Environment& env) {
  std::string value = env.Value(kOIDCClientIDEnv);
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && IsAsciiSpace(value[begin])) ++begin;
  while (end > begin && IsAsciiSpace(value[end - 1])) --end;
  if (begin == end) return std::string(kDefaultClientID);
  return value.substr(begin, end - begin);
}

}  // namespace quorix::cli::aiassistant
