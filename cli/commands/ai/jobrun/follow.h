// Submission and following of the job `ai job run` made: the create request is sent, the
// job's ID reported, and, unless the user detached, the job is followed to its end while
// its container log streams to standard output.
//
//   auto submitted = SubmitJob(create_deps, run);          // prints "Job ID: …"
//   FollowDeps follow = ProgramFollowDeps(cmd.GetContext(), create_deps, run);
//   return WaitForJob(follow, submitted->id);               // the exit by final state
//
// Following runs three tasks: the state poll on the caller's thread, the log task and the
// interrupt task. Ctrl+C ends the following (exit 6), never the job. Once the job is in a
// terminal state the log stream is given a grace period and one more poll to bring the
// last lines, and is cut off when it takes longer than the grace and the drain time.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/jobrun/follow_interrupt.h"
#include "cli/commands/ai/jobrun/follow_settings.h"
#include "cli/commands/ai/jobrun/follow_waiter.h"
#include "cli/commands/common/msp/logs_impl.h"
#include "cli/core/context.h"
#include "quorix/ai/v1/job.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/operations/operation.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {

/// The prefix of the command's own messages on the error stream.
inline constexpr char kJobRunPrefix[] = "[quorix-run]";

/// A submitted job: its ID and the create operation.
struct SubmittedJob {
  vosdk::vrid::Vrid id;
  std::shared_ptr<vosdk::operations::Operation> operation;
};

/// Sends the create request of `run` (resolved by Init), prints "Job ID: <id>" on
/// deps.io.err, and fails with the operation's error when it is already done and failed.
/// A request that cannot be built is an auxiliary-call error; an operation without a
/// usable ID an internal one.
Result<SubmittedJob> SubmitJob(const CreateDeps& deps, const RunImpl& run);

/// Closed once by the log task when it ends; the others wait for it.
class LogDone {
 public:
  void Close();
  void Wait() const;
  /// Whether it closed within `d`.
  bool WaitFor(std::chrono::nanoseconds d) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool closed_ = false;
};

/// What following talks to.
struct FollowDeps {
  /// The command's context; the following ends with it too.
  vosdk::conn::CallContext ctx;
  std::ostream* err = nullptr;
  FollowSettings settings;
  /// Reads the job under the given context; failures as auxiliary-call errors.
  std::function<Result<::quorix::ai::v1::Job>(const vosdk::conn::CallContext& ctx,
                                              const vosdk::vrid::Vrid& id)>
      get_job;
  /// The log task: follows the job's log lines until the context ends or `waiter` says
  /// stop. `say` writes one message to the error stream.
  std::function<void(const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid& id,
                     JobWaiter& waiter, const std::function<void(const std::string&)>& say)>
      follow_logs;
  /// Where interrupts come from; when null, a channel of its own that SIGINT feeds while
  /// the following lasts.
  Interrupts* interrupts = nullptr;
};

/// The program's own: the job read with run.GetJob, its log read through `logs` (the
/// run's, from msp::LogReadDepsOf; its error is said when the log is to be streamed), the
/// settings of the environment.
Result<FollowDeps> ProgramFollowDeps(Result<msp::LogReadDeps> logs, const CreateDeps& create,
                                     const RunImpl& run);

/// Follows job `id` to its end; the result by its final state (JobTerminalResult), the
/// cancelled-by-user error "interrupted; job <id> still running" after an interrupt, or
/// the fourth failed poll in a row.
Status WaitForJob(const FollowDeps& deps, const vosdk::vrid::Vrid& id);

/// Waits up to `grace` + `extra` for `done`; when that passes first, calls `cancel` and
/// answers false without waiting further.
bool WaitForLogDrain(const LogDone& done, const std::function<void()>& cancel,
                     std::chrono::nanoseconds grace, std::chrono::nanoseconds extra);

/// The command's result for the job as it ended: none for COMPLETED; a plain error for
/// FAILED (exit 1), cancelled by user for CANCELLED (6), internal for ERROR (5); a plain
/// error for any other state or no job.
Status JobTerminalResult(const std::optional<::quorix::ai::v1::Job>& job);

/// " (code: message)", " (code)", " (message)", or "" for no details.
std::string StateDetailsSuffix(const ::quorix::ai::v1::JobStateDetails* details);

/// The log task of the program: follows the lines of job `id` with `deps` under `ctx` to
/// `out`, stopping when `waiter` says so; an unavailable or broken stream is reported
/// through `say` (a stream cut by the end of `ctx` silently).
void FollowJobLogs(const msp::LogReadDeps& deps, const vosdk::conn::CallContext& ctx,
                   const vosdk::vrid::Vrid& id, std::ostream& out, JobWaiter& waiter,
                   const std::function<void(const std::string&)>& say);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_H_
