// Clock: where views and waits get the current time, so tests can set it.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_CLOCK_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_CLOCK_H_

#include <atomic>
#include <chrono>

#include "base/text.h"

namespace quorix::cli::term {

/// A source of the current time.
class Clock {
 public:
  virtual ~Clock() = default;
  /// The current time.
  virtual Timestamp Now() const = 0;
};

/// The system's wall clock.
const Clock& SystemClock();

/// A clock that stands still until moved; safe to read from several threads.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Timestamp start = Timestamp{}) : now_(start.time_since_epoch().count()) {}
  Timestamp Now() const override { return Timestamp(std::chrono::nanoseconds(now_.load())); }
  /// Sets the time.
  void Set(Timestamp t) { now_.store(t.time_since_epoch().count()); }
  /// Moves the time forward by `d`.
  void Advance(std::chrono::nanoseconds d) { now_.fetch_add(d.count()); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_CLOCK_H_
