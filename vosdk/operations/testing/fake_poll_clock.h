// A clock for the polling loop on which time passes only in its waits, for tests of
// back-offs and retry limits that take no real time.
//
//   FakePollClock clock;
//   op->Wait(ctx, {WithPollRetryLimit(5s), WithPollClock(clock)});
//   EXPECT_EQ(clock.Elapsed(), 6s);
#ifndef QUORIX_VOSDK_OPERATIONS_TESTING_FAKE_POLL_CLOCK_H_
#define QUORIX_VOSDK_OPERATIONS_TESTING_FAKE_POLL_CLOCK_H_

#include <atomic>
#include <chrono>

#include "vosdk/operations/support.h"

namespace vosdk::operations::testing {

/// See the file comment. A wait returns at once, false when `ctx` has ended.
class FakePollClock final : public PollClock {
 public:
  conn::CallContext::Clock::time_point Now() const override {
    return conn::CallContext::Clock::time_point(std::chrono::nanoseconds(elapsed_.load()));
  }
  bool SleepFor(const conn::CallContext& ctx, conn::CallContext::Clock::duration d) const override {
    elapsed_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    return !ctx.Done();
  }
  /// The time slept so far.
  std::chrono::nanoseconds Elapsed() const { return std::chrono::nanoseconds(elapsed_.load()); }

 private:
  mutable std::atomic<int64_t> elapsed_{0};
};

}  // namespace vosdk::operations::testing

#endif  // QUORIX_VOSDK_OPERATIONS_TESTING_FAKE_POLL_CLOCK_H_
