#include "vosdk/auth/ticker.h"

namespace vosdk::auth {

Ticker::Ticker(Clock::duration period) : period_(period), next_(Clock::now() + period) {}

void Ticker::Reset(Clock::duration period) {
  {
    std::lock_guard lock(mu_);
    period_ = period;
    next_ = Clock::now() + period;
  }
  cv_.notify_all();
}

void Ticker::Stop() {
  {
    std::lock_guard lock(mu_);
    next_.reset();
  }
  cv_.notify_all();
}

Ticker::Clock::duration Ticker::Period() const {
  std::lock_guard lock(mu_);
  return period_;
}

bool Ticker::Wait(const conn::CallContext& ctx) {
  // A cancellation wakes the wait; a deadline is a time to wait until.
  conn::CallContext::Registration wake = ctx.OnCancel([this] {
    std::lock_guard lock(mu_);
    cv_.notify_all();
  });
  std::unique_lock lock(mu_);
  for (;;) {
    if (ctx.Done()) return false;
    const Clock::time_point now = Clock::now();
    if (next_ && *next_ <= now) {
      // Missed ticks are dropped: the next one is a whole period after this one.
      Clock::time_point next = *next_ + period_;
      if (next <= now) next = now + period_;
      next_ = next;
      return true;
    }
    std::optional<Clock::time_point> until = next_;
    if (const auto deadline = ctx.Deadline(); deadline && (!until || *deadline < *until))
      until = *deadline;
    if (until) {
      cv_.wait_until(lock, *until);
    } else {
      cv_.wait(lock);
    }
  }
}

}  // namespace vosdk::auth
