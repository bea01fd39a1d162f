// JobWaiter: what the tasks of `ai job run`'s following share about the job's end. The
// poll loop records the first terminal job; the log task asks it, between its polls,
// whether to stop; the interrupt task reads it to word its message.
//
// After the terminal state the log stream goes on for a grace period, then makes one more
// poll, then stops:
//
//   JobWaiter waiter(grace, clock);
//   waiter.MarkTerminal(job);          // later calls keep the first job
//   waiter.Until(ctx);                 // false while in grace, false once more, then true
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_WAITER_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_WAITER_H_

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "quorix/ai/v1/job.pb.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::ai {

class JobWaiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit JobWaiter(std::chrono::nanoseconds grace,
                     std::function<Clock::time_point()> now = &Clock::now)
      : grace_(grace), now_(std::move(now)) {}

  /// Records `job` and the present time, unless a job is recorded already.
  void MarkTerminal(const ::quorix::ai::v1::Job& job);
  /// The recorded job, if any.
  std::optional<::quorix::ai::v1::Job> Final() const;
  /// Whether the log stream should stop now; never an error.
  Result<bool> Until(const vosdk::conn::CallContext& ctx);

 private:
  const std::chrono::nanoseconds grace_;
  const std::function<Clock::time_point()> now_;
  mutable std::mutex mu_;
  std::optional<::quorix::ai::v1::Job> job_;
  Clock::time_point terminal_at_{};
  bool post_grace_poll_requested_ = false;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_WAITER_H_
