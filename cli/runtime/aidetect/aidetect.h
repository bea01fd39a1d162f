// Which AI agent, if any, runs the command, so that the user agent can name it.
//
// An agent names itself in AI_AGENT or AGENT ("my-tool", "my-tool@2.0"); otherwise the
// variables that well-known agent tools set in their shells give it away. The answer is a
// slug such as "claude-code" or "my-tool/2.0", "unknown" when a generic variable only says
// yes, or empty when no agent is seen.
#ifndef QUORIX_CLI_RUNTIME_AIDETECT_AIDETECT_H_
#define QUORIX_CLI_RUNTIME_AIDETECT_AIDETECT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"

namespace quorix::cli::aidetect {

/// Looks a variable up: its value, or empty text when it is unset.
using Lookup = std::function<std::string(std::string_view name)>;

/// The slug of the agent found through `lookup`, "unknown", or empty text.
std::string Detect(const Lookup& lookup);

/// Detect over `env`.
std::string DetectFromEnv(const Environment& env);

/// Every variable Detect reads, so that a caller (a test) can clear them all.
std::vector<std::string_view> Variables();

/// The slug made from a raw self-description: trimmed, lower-cased, a trailing
/// separator-and-"agent" dropped, the first "@" turned into "/"; empty text when the value
/// makes no valid slug (at most 64 bytes of [a-z0-9._-] parts).
std::string AgentSlug(std::string_view value);

}  // namespace quorix::cli::aidetect

#endif  // QUORIX_CLI_RUNTIME_AIDETECT_AIDETECT_H_
