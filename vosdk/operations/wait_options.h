// How Wait polls: the interval between polls and the back-off after failed polls.
//
// Both ride among the call options of Wait (the transport ignores them). The last option
// of a kind counts.
#ifndef QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_
#define QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_

#include <chrono>
#include <functional>
#include <memory>

#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"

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

/// A PollIntervalOption.
std::shared_ptr<const conn::CallOption> WithPollInterval(std::chrono::nanoseconds interval);
/// A PollErrorBackoffOption.
std::shared_ptr<const conn::CallOption> WithPollErrorBackoff(PollBackoff backoff);

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_WAIT_OPTIONS_H_
