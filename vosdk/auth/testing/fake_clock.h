// A wall clock that moves only when told, for tests of expiries and refresh periods.
//
//   FakeClock clock;                  // starts at 2026-01-01T00:00:00Z
//   auto source = NewFileTokener(path, 300s, {}, clock.AsClock());
//   clock.Advance(301s);
#ifndef QUORIX_VOSDK_AUTH_TESTING_FAKE_CLOCK_H_
#define QUORIX_VOSDK_AUTH_TESTING_FAKE_CLOCK_H_

#include <atomic>
#include <chrono>
#include <memory>

#include "vosdk/auth/clock.h"

namespace vosdk::auth::testing {

/// See the file comment. Copies of AsClock share the time; safe from any thread.
class FakeClock {
 public:
  FakeClock() : now_(std::make_shared<std::atomic<int64_t>>(kStart)) {}
  /// The current time.
  TimePoint Now() const { return TimePoint(std::chrono::nanoseconds(now_->load())); }
  /// Moves the time by `d`.
  void Advance(std::chrono::nanoseconds d) { now_->fetch_add(d.count()); }
  /// Sets the time.
  void Set(TimePoint t) {
    now_->store(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  }
  /// A Clock that reads this one.
  Clock AsClock() const {
    return [now = now_] { return TimePoint(std::chrono::nanoseconds(now->load())); };
  }

 private:
  static constexpr int64_t kStart = 1767225600LL * 1000000000LL;  // 2026-01-01T00:00:00Z
  std::shared_ptr<std::atomic<int64_t>> now_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_FAKE_CLOCK_H_
