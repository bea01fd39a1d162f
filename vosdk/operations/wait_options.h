// How Wait polls: the interval between polls, the back-off after failed polls, how long
// failed polls may go on being retried, who is told of each retry, and the clock.
//
// They ride among the call options of Wait (the transport ignores them). The last option
// of a kind counts.
#ifndef QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_
#define QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_

#include <chrono>
#include <functional>
#include <memory>

#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/operations/support.h"

namespace vosdk::operations {

/// The wait after the `attempt`-th consecutive retriable poll error (from 1).
using PollBackoff =
    std::function<std::chrono::nanoseconds(const conn::CallContext& ctx, unsigned attempt)>;

/// The wait between polls (1 s by default; zero or less is ignored).
class PollIntervalOption : public conn::CallOption {
 public:
  explicit PollIntervalOption(std::chrono::nanoseconds interval) : interval_(interval) {}
  std::chrono::nanoseconds interval() const { return interval_; }

 private:
  std::chrono::nanoseconds interval_;
};

/// The back-off after retriable poll errors; an empty function turns their retrying off.
class PollErrorBackoffOption : public conn::CallOption {
 public:
  explicit PollErrorBackoffOption(PollBackoff backoff) : backoff_(std::move(backoff)) {}
  const PollBackoff& backoff() const { return backoff_; }

 private:
  PollBackoff backoff_;
};

/// How long retriable poll errors in a row may go on before the wait ends with the last
/// of them (zero or less: without limit, the default).
class PollRetryLimitOption : public conn::CallOption {
 public:
  explicit PollRetryLimitOption(std::chrono::nanoseconds limit) : limit_(limit) {}
  std::chrono::nanoseconds limit() const { return limit_; }

 private:
  std::chrono::nanoseconds limit_;
};

/// Told of each retried poll error and the wait before the next try.
class PollRetryNoticeOption : public conn::CallOption {
 public:
  explicit PollRetryNoticeOption(PollRetryNotice notice) : notice_(std::move(notice)) {}
  const PollRetryNotice& notice() const { return notice_; }

 private:
  PollRetryNotice notice_;
};

/// The clock of the waits between polls (tests); it must outlive the wait.
class PollClockOption : public conn::CallOption {
 public:
  explicit PollClockOption(const PollClock& clock) : clock_(&clock) {}
  const PollClock& clock() const { return *clock_; }

 private:
  const PollClock* clock_;
};

/// A PollIntervalOption.
std::shared_ptr<const conn::CallOption> WithPollInterval(std::chrono::nanoseconds interval);
/// A PollErrorBackoffOption.
std::shared_ptr<const conn::CallOption> WithPollErrorBackoff(PollBackoff backoff);
/// A PollRetryLimitOption.
std::shared_ptr<const conn::CallOption> WithPollRetryLimit(std::chrono::nanoseconds limit);
/// A PollRetryNoticeOption.
std::shared_ptr<const conn::CallOption> WithPollRetryNotice(PollRetryNotice notice);
/// A PollClockOption.
std::shared_ptr<const conn::CallOption> WithPollClock(const PollClock& clock);

/// The retry rule of a wait with `backoff` and the limit, notice and clock of `options`
/// (what every operation wrapper shares).
PollRetry PollRetryOf(const conn::CallOptions& options, PollBackoff backoff);

/// The retry rule of a wait under `options`: the back-off of the last
/// PollErrorBackoffOption (else DefaultPollErrorBackoff), with the limit, notice and clock
/// of `options`. Every loop that polls an operation under call options asks this one.
PollRetry WaitRetryOf(const conn::CallOptions& options);

/// The wait loop of Wait: PollUntilDone every 1 s, or the interval of the last
/// PollIntervalOption above zero, after failed polls by WaitRetryOf(options).
quorix::Status WaitWithOptions(const conn::CallContext& ctx, const conn::CallOptions& options,
                               const std::function<bool()>& done,
                               const std::function<quorix::Status()>& poll);

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_
