#include "cli/commands/ai/jobrun/follow_waiter.h"

namespace quorix::cli::ai {

void JobWaiter::MarkTerminal(const ::quorix::ai::v1::Job& job) {
  std::lock_guard lock(mu_);
  if (job_) return;
  job_ = job;
  terminal_at_ = now_();
}

std::optional<::quorix::ai::v1::Job> JobWaiter::Final() const {
  std::lock_guard lock(mu_);
  return job_;
}

Result<bool> JobWaiter::Until(const vosdk::conn::CallContext&) {
  std::lock_guard lock(mu_);
  if (!job_ || now_() - terminal_at_ < grace_) return false;
  // The lines written just before the end may reach the log store late: one more poll.
  if (!post_grace_poll_requested_) {
    post_grace_poll_requested_ = true;
    return false;
  }
  return true;
}

}  // namespace quorix::cli::ai
