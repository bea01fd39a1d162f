#include "cli/commands/ai/jobrun/follow_settings.h"

#include <string>
#include <utility>

#include "base/duration_parse.h"
#include "base/environment.h"
#include "base/error.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

// Replaces `*d` with the duration in variable `name` when it is set.
Status Replace(const Environment& env, std::string_view name, std::chrono::nanoseconds* d) {
  const std::string text = env.Value(name);
  if (text.empty()) return Ok();
  auto parsed = ParseDuration(text);
  if (!parsed) {
    return Fail(errors::NewInvalidArgumentError(Error::Wrap(name, std::move(parsed).error())));
  }
  if (parsed->count() < 0) {
    return Fail(errors::NewInvalidArgumentError(
        Error(std::string(name) + ": " + Quote(text) + " is negative")));
  }
  *d = *parsed;
  return Ok();
}

}  // namespace

Result<FollowSettings> FollowSettingsFromEnv(const Environment& env) {
  FollowSettings settings;
  if (env.Value("QUORIX_CLI_TEST") != "1") return settings;
  for (auto [name, d] : {std::pair{kJobRunPollIntervalEnv, &settings.poll_interval},
                         {kJobRunLogGraceEnv, &settings.log_grace},
                         {kJobRunLogDrainEnv, &settings.log_drain}}) {
    if (Status s = Replace(env, name, d); !s) return Fail(s.error());
  }
  return settings;
}

}  // namespace quorix::cli::ai
