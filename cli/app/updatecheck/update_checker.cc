#include "cli/app/updatecheck/update_checker.h"

#include <string>

#include "base/environment.h"
#include "cli/aiassistant/assistant_config.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/runtime/grpc/headers/container.h"
#include "proto/thread.h"

namespace quorix::cli::updatecheck {

bool CheckDisabled(const Environment& env) {
  if (env.NonEmpty(kTestEnv)) return true;
  const auto assistant = aiassistant::ReadAssistantEnv(env);
  return assistant && assistant->validate_only;
}

Status UpdateChecker::PreRunE(CommandRun& cmd, Args) {
  const Environment& vars = EnvironmentOf(cmd.GetContext());
  if (CheckDisabled(vars)) return Ok();
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());

  res_ = std::make_shared<Slot>();
  start_ = std::chrono::steady_clock::now();
  const std::string path = cmd.CommandPath();
  const vosdk::conn::CallContext run_ctx = RunCallContext(cmd.GetContext());
  log::Logger logger = (*deps)->logger;

  // The task owns copies of everything it touches: the command may change its context
  // while it runs, and the process may end before it does.
  CheckEnv check_env = env_;
  check_env.vars = vars;
  quorix::proto::Thread([slot = res_, run_ctx, path, logger, env = std::move(check_env)] {
    auto [ctx, cancel] = run_ctx.WithTimeout(std::chrono::seconds(5));
    ctx = WithBackgroundOriginCallsite(ctx, path);
    CheckResult result;
    if (auto checked = Check(ctx, logger, /*force=*/false, env)) {
      result = std::move(*checked);
    } else {
      logger.Warn("check update failed", {{"error", checked.error()}});
    }
    std::lock_guard lock(slot->mu);
    slot->result = std::move(result);
    slot->cv.notify_all();
  }).detach();
  return Ok();
}

Status UpdateChecker::PostRunE(CommandRun& cmd, Args) {
  if (CheckDisabled(EnvironmentOf(cmd.GetContext()))) return Ok();
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());
  if (!res_) return Ok();  // the pre-run started nothing
  const log::Logger& logger = (*deps)->logger;

  CheckResult result;
  {
    std::unique_lock lock(res_->mu);
    if (std::chrono::steady_clock::now() - start_ >= short_command) {
      if (!res_->cv.wait_for(lock, wait_limit, [&] { return res_->result.has_value(); })) {
        logger.Debug("check is too long, skip it");
      } else {
        result = *res_->result;
      }
    } else if (res_->result) {
      result = *res_->result;
    } else {
      logger.Debug("short command, don't wait for check result.");
      return Ok();
    }
  }
  if (!result.outdated) return Ok();

  std::optional<Error> version_error;
  const std::string current = CurrentVersion(env_, &version_error);
  if (version_error) logger.Error("failed to get current version", {{"error", *version_error}});
  // Without a container there is no run's end to show the warning at (ContainerFromContext).
  auto container = headers::ContainerFromContext(RunCallContext(cmd.GetContext()));
  if (container == nullptr) return Ok();
  auto warnings = std::make_shared<quorix::common::v1::Warnings>();
  *warnings->add_warnings() = NewVersionAvailableWarning(current, result.update_to);
  container->AddTrailers(std::move(warnings));
  return Ok();
}

void UpdateChecker::WaitForCheck() const {
  if (!res_) return;
  std::unique_lock lock(res_->mu);
  res_->cv.wait(lock, [&] { return res_->result.has_value(); });
}

}  // namespace quorix::cli::updatecheck
