// What the operation wrappers of every API version share: checking and unpacking the
// fields of an operation message, and the rule for retrying a failed poll.
#ifndef QUORIX_VOSDK_OPERATIONS_SUPPORT_H_
#define QUORIX_VOSDK_OPERATIONS_SUPPORT_H_

#include <google/protobuf/any.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::operations {

/// Header name to values, as an operation recorded them.
using RequestHeaders = std::map<std::string, std::vector<std::string>>;

/// Null for an absent Any, an empty type URL or google.protobuf.Empty; otherwise a new
/// message of the registered type of the URL, null as well when the type is not
/// registered or the bytes do not decode.
std::shared_ptr<const google::protobuf::Message> UnpackAny(const google::protobuf::Any* any);

/// OK for a valid timestamp (not before year 1, not after year 9999, nanoseconds in
/// range); "timestamp is absent" for null.
quorix::Status CheckTimestamp(const google::protobuf::Timestamp* ts);

/// `ts` as a time point (saturated beyond the years 1678 to 2262 that it can hold).
quorix::Timestamp ToTime(const google::protobuf::Timestamp& ts);

/// Whether a failed poll may be retried: the SDK's own time-out, or a failure the
/// service retry predicate accepts.
bool IsRetriablePollError(const quorix::Error& err);

/// The default wait after the n-th consecutive retriable poll error (n from 1): 1 s ×
/// 2^(n−1) within ±20 %, at most 30 s.
std::chrono::nanoseconds DefaultPollErrorBackoff(unsigned n);

/// Where the polling loop reads the time and waits: the steady clock and the context's own
/// sleep, or a test's clock.
class PollClock {
 public:
  virtual ~PollClock() = default;
  virtual conn::CallContext::Clock::time_point Now() const = 0;
  /// Waits `d` or until `ctx` ends; true when the whole of `d` passed with `ctx` live.
  virtual bool SleepFor(const conn::CallContext& ctx,
                        conn::CallContext::Clock::duration d) const = 0;
};

/// The steady clock and CallContext::SleepFor.
const PollClock& SteadyPollClock();

/// Told of each failed poll that will be retried: its error and the wait before the next try.
using PollRetryNotice =
    std::function<void(const quorix::Error& err, std::chrono::nanoseconds next)>;

/// The kind of the error that ends a wait whose polls kept failing with retriable errors
/// for its whole retry limit; the text stays the last poll error's.
struct PollRetryLimitError : quorix::ErrorKind {
  explicit PollRetryLimitError(std::chrono::nanoseconds limit) : limit(limit) {}
  std::chrono::nanoseconds limit;
};

/// How the polling loop goes on after failed polls.
struct PollRetry {
  /// The wait after the n-th retriable failure in a row; empty: no failure is retried.
  std::function<std::chrono::nanoseconds(const conn::CallContext&, unsigned)> backoff;
  /// Above zero: how long retriable failures in a row may go on, from the first of them.
  /// The last try falls at the limit; its failure ends the wait as a PollRetryLimitError.
  std::chrono::nanoseconds limit{0};
  /// Told of each retry; may be empty.
  PollRetryNotice notice;
  /// Null: SteadyPollClock().
  const PollClock* clock = nullptr;
};

/// The one rule for failed polls, asked by every loop that polls an operation (the
/// operation's own wait and the progress display alike): which failures are retried,
/// after what wait, and when retrying stops.
///
///   PollRetryState state(retry);
///   if (!polled) {
///     auto next = state.OnFailure(ctx, polled.error());
///     if (!next) return Fail(next.error());   // the error that ends the wait
///     ... poll again after *next ...
///   } else {
///     state.OnSuccess();
///   }
class PollRetryState {
 public:
  explicit PollRetryState(PollRetry retry);

  /// After failed poll `err`: the wait before the next try (and `retry.notice` told of
  /// it), or the error that ends the wait: `err` itself when it is not retried (not
  /// IsRetriablePollError, or no back-off), else, once the failures in a row have gone
  /// on for the limit, `err` as a PollRetryLimitError.
  quorix::Result<std::chrono::nanoseconds> OnFailure(const conn::CallContext& ctx,
                                                     const quorix::Error& err);
  /// After a successful poll: the count and the limit start again.
  void OnSuccess() { failures_ = 0; }
  /// The rule's clock (the retry's, else SteadyPollClock()).
  const PollClock& clock() const { return *clock_; }
  /// The rule as given.
  const PollRetry& retry() const { return retry_; }

 private:
  PollRetry retry_;
  const PollClock* clock_;
  unsigned failures_ = 0;                               // retriable failures in a row
  conn::CallContext::Clock::time_point first_failure_;  // the first of them
};

/// The error that ends a wait whose context `ctx` ended before its next poll: the
/// context's own, ContextCanceled() when it tells none.
quorix::Error WaitEndedError(const conn::CallContext& ctx);

/// Polls until `done()`: waits `interval` (or until `ctx` ends: WaitEndedError), then
/// `poll()`.
/// A failed poll goes on or ends the wait as PollRetryState says.
quorix::Status PollUntilDone(const conn::CallContext& ctx, std::chrono::nanoseconds interval,
                             const PollRetry& retry, const std::function<bool()>& done,
                             const std::function<quorix::Status()>& poll);

/// The errors of the three checks of an operation message, joined one a line, or OK.
template <typename Op>
quorix::Status ValidateOperation(const Op& op) {
  std::vector<quorix::Error> errors;
  if (op.id().empty()) errors.emplace_back("id: empty operation ID");
  if (auto s = CheckTimestamp(op.has_created_at() ? &op.created_at() : nullptr); !s) {
    errors.push_back(quorix::Error::Wrap("created_at", s.error()));
  }
  if (op.has_finished_at()) {
    if (auto s = CheckTimestamp(&op.finished_at()); !s) {
      errors.push_back(quorix::Error::Wrap("finished_at", s.error()));
    }
  }
  if (errors.empty()) return quorix::Ok();
  return quorix::Fail(quorix::Error::Join(std::move(errors)));
}

/// The request headers of an operation message: keys as given, value lists copied.
template <typename Op>
RequestHeaders HeadersOf(const Op& op) {
  RequestHeaders out;
  for (const auto& [key, header] : op.request_headers()) {
    out[key] = std::vector<std::string>(header.values().begin(), header.values().end());
  }
  return out;
}

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_SUPPORT_H_
