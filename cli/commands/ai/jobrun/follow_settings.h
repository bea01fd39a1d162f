// How often `ai job run` reads its job's state and how long it lets the log stream drain
// once the job has ended. Tests shorten the waits: with QUORIX_CLI_TEST=1 the variables
// below replace them (duration texts such as "20ms").
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_SETTINGS_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_SETTINGS_H_

#include <chrono>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::cli::ai {

inline constexpr std::string_view kJobRunPollIntervalEnv = "QUORIX_TEST_JOB_RUN_POLL_INTERVAL";
inline constexpr std::string_view kJobRunLogGraceEnv = "QUORIX_TEST_JOB_RUN_LOG_GRACE";
inline constexpr std::string_view kJobRunLogDrainEnv = "QUORIX_TEST_JOB_RUN_LOG_DRAIN";

struct FollowSettings {
  /// Between two reads of the job's state; the first read is at once.
  std::chrono::nanoseconds poll_interval = std::chrono::seconds(5);
  /// How long the log stream goes on after the job's terminal state was seen.
  std::chrono::nanoseconds log_grace = std::chrono::seconds(15);
  /// How much longer the log stream may take to end before it is cut off.
  std::chrono::nanoseconds log_drain = std::chrono::seconds(30);
};

/// The defaults, with the replacements of the environment in test mode. A replacement
/// that is no duration, or a negative one, is an invalid argument naming its variable.
Result<FollowSettings> FollowSettingsFromEnv(const Environment& env);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_SETTINGS_H_
