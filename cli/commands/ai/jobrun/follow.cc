#include "cli/commands/ai/jobrun/follow.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <utility>

#include "cli/commands/ai/common/log_stream.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/display/enum_name.h"
#include "cli/commands/common/msp/parent_getter.h"
#include "cli/runtime/errors/errors.h"
#include "proto/thread.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;
using Clock = vosdk::conn::CallContext::Clock;

// Polls in a row that may fail before the following gives up.
constexpr int kToleratedPollFailures = 3;
// The most lines in one read of a job's log stream.
constexpr int kLogLimit = 100;

bool IsTerminal(pb::JobStatus::State state) {
  return state == pb::JobStatus::COMPLETED || state == pb::JobStatus::FAILED ||
         state == pb::JobStatus::CANCELLED || state == pb::JobStatus::ERROR;
}

std::string StateName(pb::JobStatus::State state) { return EnumValueName(state); }

pb::JobStatus::State StateOf(const pb::Job& job) {
  return job.has_status() ? job.status().state() : pb::JobStatus::STATE_UNSPECIFIED;
}

// What the three tasks share; held by the log task too, which may outlive the call.
struct Following {
  Following(std::chrono::nanoseconds grace, std::ostream& err) : waiter(grace), err(err) {}

  // One message on the error stream, whole, whichever task writes it.
  void Say(const std::string& text) {
    std::lock_guard lock(err_mu);
    err << text;
    err.flush();
  }

  JobWaiter waiter;
  LogDone log_done;
  std::atomic<bool> interrupted{false};
  std::mutex err_mu;
  std::ostream& err;
};

}  // namespace

void LogDone::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

void LogDone::Wait() const {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return closed_; });
}

bool LogDone::WaitFor(std::chrono::nanoseconds d) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, d, [this] { return closed_; });
}

Result<SubmittedJob> SubmitJob(const CreateDeps& deps, const RunImpl& run) {
  if (deps.sdk == nullptr) return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  auto request = run.JobRequest(/*dry_run=*/false);
  if (!request) return Fail(errors::NewExtraCallError(std::move(request).error()));
  auto operation = clients::NewJobService(deps.sdk)->Create(deps.ctx, *request, {});
  if (!operation) return Fail(std::move(operation).error());
  auto id = ParseVrid((*operation)->ResourceID());
  if (!id) {
    // The ID's own invalid-argument kind would decide the exit code: the fault is not the
    // user's, so only its text is kept.
    return Fail(errors::NewInternalError(
        Error("job create returned no usable ID: " + id.error().Message())));
  }
  *deps.io.err << "Job ID: " << id->Serialize() << "\n";
  deps.io.err->flush();
  if ((*operation)->Done()) {
    if (Status s = vosdk::operations::NewError(*operation); !s) return Fail(s.error());
  }
  return SubmittedJob{*std::move(id), *std::move(operation)};
}

std::string StateDetailsSuffix(const pb::JobStateDetails* details) {
  if (details == nullptr) return "";
  const std::string& code = details->code();
  const std::string& message = details->message();
  if (!code.empty() && !message.empty()) return fmt::format(" ({}: {})", code, message);
  if (!code.empty()) return fmt::format(" ({})", code);
  if (!message.empty()) return fmt::format(" ({})", message);
  return "";
}

Status JobTerminalResult(const std::optional<pb::Job>& job) {
  if (!job)
    return Fail(
        Error("job ended in unexpected state " + StateName(pb::JobStatus::STATE_UNSPECIFIED)));
  const pb::JobStatus::State state = StateOf(*job);
  const std::string suffix = StateDetailsSuffix(
      job->has_status() && job->status().has_state_details() ? &job->status().state_details()
                                                             : nullptr);
  switch (state) {
    case pb::JobStatus::COMPLETED:
      return Ok();
    case pb::JobStatus::FAILED:
      return Fail(Error(fmt::format(
          "job FAILED{} (the script's numeric exit code is not propagated yet)", suffix)));
    case pb::JobStatus::CANCELLED:
      return Fail(errors::NewCancelledByUserError(Error("job CANCELLED" + suffix)));
    case pb::JobStatus::ERROR:
      return Fail(errors::NewInternalError(Error("job ERROR" + suffix)));
    default:
      return Fail(Error("job ended in unexpected state " + StateName(state)));
  }
}

bool WaitForLogDrain(const LogDone& done, const std::function<void()>& cancel,
                     std::chrono::nanoseconds grace, std::chrono::nanoseconds extra) {
  if (done.WaitFor(grace + extra)) return true;
  cancel();
  return false;
}

void FollowJobLogs(const msp::LogReadDeps& deps, const vosdk::conn::CallContext& ctx,
                   const vosdk::vrid::Vrid& id, std::ostream& out, JobWaiter& waiter,
                   const std::function<void(const std::string&)>& say) {
  msp::LogsImpl reading;
  reading.id = id;
  reading.bucket = kLogBucket;
  reading.label = kLogLabel;
  reading.getters = {{"aijob", msp::MSPParentGetter<pb::GetJobRequest>(&clients::NewJobService)}};
  reading.follow = true;
  reading.limit = kLogLimit;
  reading.writer = &out;
  reading.until = [&waiter](const vosdk::conn::CallContext& c) { return waiter.Until(c); };
  msp::LogReadDeps under = deps;
  under.ctx = ctx;
  if (Status s = reading.Init(under); !s) {
    say(fmt::format("{} log streaming unavailable: {}\n", kJobRunPrefix, s.error().Message()));
    return;
  }
  if (Status s = reading.Run(under); !s && !ctx.Done()) {
    say(fmt::format("{} log stream stopped: {}\n", kJobRunPrefix, s.error().Message()));
  }
}

Result<FollowDeps> ProgramFollowDeps(Result<msp::LogReadDeps> logs, const CreateDeps& create,
                                     const RunImpl& run) {
  auto settings = FollowSettingsFromEnv(create.io.env);
  if (!settings) return Fail(std::move(settings).error());
  FollowDeps deps;
  deps.ctx = create.ctx;
  deps.err = create.io.err;
  deps.settings = *settings;
  deps.get_job = [create, &run](const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid& id) {
    CreateDeps under = create;
    under.ctx = ctx;
    return run.GetJob(under, id);
  };
  std::ostream* out = create.io.out;
  auto log_deps = std::make_shared<const Result<msp::LogReadDeps>>(std::move(logs));
  deps.follow_logs = [log_deps, out](const vosdk::conn::CallContext& ctx,
                                     const vosdk::vrid::Vrid& id, JobWaiter& waiter,
                                     const std::function<void(const std::string&)>& say) {
    if (!*log_deps) {
      say(fmt::format("{} log streaming unavailable: {}\n", kJobRunPrefix,
                      log_deps->error().Message()));
      return;
    }
    FollowJobLogs(**log_deps, ctx, id, *out, waiter, say);
  };
  return deps;
}

Status WaitForJob(const FollowDeps& deps, const vosdk::vrid::Vrid& id) {
  auto scope = deps.ctx.WithCancel();
  const vosdk::conn::CallContext wait_ctx = scope.first;
  const vosdk::conn::CancelScope& cancel_scope = scope.second;
  const std::function<void()> cancel = [&cancel_scope] { cancel_scope(); };

  auto following = std::make_shared<Following>(deps.settings.log_grace, *deps.err);
  Interrupts own;
  Interrupts& interrupts = deps.interrupts != nullptr ? *deps.interrupts : own;
  std::optional<SigintSubscription> sigint;
  if (deps.interrupts == nullptr) sigint.emplace(own);

  const std::string job_id = id.Serialize();
  quorix::proto::Thread interrupt_task([&] {
    if (!interrupts.Wait(wait_ctx)) return;
    following->interrupted.store(true);
    if (auto terminal = following->waiter.Final()) {
      following->Say(fmt::format(
          "\n{} interrupted; job is already terminal ({}); stopped waiting for the log stream "
          "to drain.\n",
          kJobRunPrefix, StateName(StateOf(*terminal))));
    } else {
      following->Say(fmt::format(
          "\n{} interrupted; the job keeps running.\n  follow: quorix ai job logs {} --follow\n"
          "  cancel: quorix ai job cancel {}\n",
          kJobRunPrefix, job_id, job_id));
    }
    cancel();
  });

  quorix::proto::Thread log_task([following, wait_ctx, id, follow_logs = deps.follow_logs] {
    if (follow_logs) {
      follow_logs(wait_ctx, id, following->waiter,
                  [following](const std::string& text) { following->Say(text); });
    }
    following->log_done.Close();
  });

  auto follow = [&]() -> Status {
    pb::JobStatus::State printed = pb::JobStatus::STATE_UNSPECIFIED;
    int failures = 0;
    const auto interval = std::chrono::duration_cast<Clock::duration>(deps.settings.poll_interval);
    Clock::time_point next = Clock::now() + interval;
    for (;;) {
      auto job = deps.get_job(wait_ctx, id);
      if (job) {
        const pb::JobStatus::State state = StateOf(*job);
        if (state != printed)
          following->Say(fmt::format("{} {}\n", kJobRunPrefix, StateName(state)));
        if (IsTerminal(state)) {
          following->waiter.MarkTerminal(*job);
          if (!WaitForLogDrain(following->log_done, cancel, deps.settings.log_grace,
                               deps.settings.log_drain)) {
            following->Say(std::string(kJobRunPrefix) +
                           " stopped waiting for the log stream to drain\n");
          }
          return JobTerminalResult(following->waiter.Final());
        }
        printed = state;
        failures = 0;
      } else if (++failures > kToleratedPollFailures) {
        cancel();
        following->log_done.Wait();
        return Fail(std::move(job).error());
      }
      const Clock::time_point now = Clock::now();
      if (!wait_ctx.SleepFor(std::max(next - now, Clock::duration::zero()))) break;
      next = std::max(next + interval, Clock::now());
    }
    following->log_done.Wait();
    if (following->interrupted.load()) {
      return Fail(
          errors::NewCancelledByUserError(Error("interrupted; job " + job_id + " still running")));
    }
    if (Status cause = deps.ctx.Err(); !cause) return cause;
    return wait_ctx.Err();
  };
  Status result = follow();

  sigint.reset();
  cancel();
  interrupt_task.join();
  // The log task has ended, except after a drain that timed out: it was cut off then, and
  // ends on its own with what it shares.
  if (following->log_done.WaitFor(std::chrono::nanoseconds::zero())) {
    log_task.join();
  } else {
    log_task.detach();
  }
  return result;
}

}  // namespace quorix::cli::ai
