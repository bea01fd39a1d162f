// The version check around one command: PreRunE starts it on a thread of its own,
// PostRunE collects it and leaves a new-version warning in the run's container.
//
// The post-run waits only for commands that ran at least a second, and then at most five
// seconds; a check still running at exit is abandoned with the process. QUORIX_CLI_TEST
// (any non-empty value) and the assistant's validate-only mode switch the check off.
#ifndef QUORIX_CLI_APP_UPDATECHECK_UPDATE_CHECKER_H_
#define QUORIX_CLI_APP_UPDATECHECK_UPDATE_CHECKER_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "cli/app/updatecheck/check.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"

namespace quorix::cli::updatecheck {

/// The variable that switches the check off for test runs.
inline constexpr std::string_view kTestEnv = "QUORIX_CLI_TEST";

/// Whether the check is switched off in `env` (QUORIX_CLI_TEST, validate-only mode).
bool CheckDisabled(const Environment& env);

class UpdateChecker {
 public:
  /// A checker over the system; `env` replaces parts of it (tests). Its variables are the
  /// command's, from its context.
  explicit UpdateChecker(CheckEnv env = {}) : env_(std::move(env)) {}

  /// Starts the background check for `cmd`; fails only when the command carries no
  /// dependencies.
  Status PreRunE(CommandRun& cmd, Args args);
  /// Collects the result and, when a newer version is published, adds the warning to
  /// the run's container; fails only when the command carries no dependencies.
  Status PostRunE(CommandRun& cmd, Args args);
  /// Waits until the background check has ended. The program abandons a running check when
  /// it exits; tests wait, so that the check does not outlive what it uses.
  void WaitForCheck() const;

  /// How long the post-run waits (tests shorten it) and below which run time it does not.
  std::chrono::nanoseconds wait_limit = std::chrono::seconds(5);
  std::chrono::nanoseconds short_command = std::chrono::seconds(1);

 private:
  // The one-slot queue between the task and the post-run.
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<CheckResult> result;
  };

  CheckEnv env_;
  std::chrono::steady_clock::time_point start_;
  std::shared_ptr<Slot> res_;
};

}  // namespace quorix::cli::updatecheck

#endif  // QUORIX_CLI_APP_UPDATECHECK_UPDATE_CHECKER_H_
