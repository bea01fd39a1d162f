// Retrying unary calls.
//
// The retry layer runs the rest of the chain once per attempt. Attempts after the first
// wait a short back-off (50 ms ± 10 % by default), carry "x-retry-attempt" with their number
// ("1" on the second attempt), and each attempt runs under its own per-attempt time-out when
// one is set. Whether a failure is retried is the predicate's decision, except that an
// attempt that ran out of its per-attempt time-out is always followed by the next one while
// the call's own context lives.
//
// The settings are retry options: the layer's own, then those among a call's options
// (which override them for that call and are not passed on).
//
//   auto retry = UnaryClientRetryInterceptor(
//       {RetryMax(3), RetryPerAttemptTimeout(20s), serviceerror::WithServiceRetry()});
#ifndef QUORIX_VOSDK_CONN_RETRY_H_
#define QUORIX_VOSDK_CONN_RETRY_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk::conn {

/// The metadata key that numbers retried attempts.
inline constexpr std::string_view kRetryAttemptHeader = "x-retry-attempt";

/// What the retry layer works by.
struct RetrySettings {
  /// Attempts in all; 0 makes the call once, without per-attempt time-out or header.
  unsigned max_attempts = 0;
  /// The bound of each attempt; zero for none.
  std::chrono::nanoseconds per_attempt_timeout{0};
  /// Whether a failed attempt may be retried; RESOURCE_EXHAUSTED and UNAVAILABLE by default.
  std::function<bool(const quorix::Error&)> retriable;
  /// The wait before attempt number `attempt` (1 for the second attempt).
  std::function<std::chrono::nanoseconds(unsigned attempt)> backoff;
};

/// A retry setting; also a call option, to override the settings of one call.
class RetryOption : public CallOption {
 public:
  /// Changes `settings`.
  virtual void Apply(RetrySettings& settings) const = 0;
};

using RetryOptions = std::vector<std::shared_ptr<const RetryOption>>;

/// Sets the number of attempts.
std::shared_ptr<const RetryOption> RetryMax(unsigned attempts);
/// Sets the per-attempt time-out (zero: none).
std::shared_ptr<const RetryOption> RetryPerAttemptTimeout(std::chrono::nanoseconds timeout);
/// Sets the predicate.
std::shared_ptr<const RetryOption> RetryIf(std::function<bool(const quorix::Error&)> retriable);
/// Sets the back-off.
std::shared_ptr<const RetryOption> RetryBackoff(
    std::function<std::chrono::nanoseconds(unsigned attempt)> backoff);

/// The default back-off: 50 ms times a random factor from 0.9 to 1.1, for every attempt.
std::chrono::nanoseconds DefaultRetryBackoff(unsigned attempt);

/// The settings before any option: no retries, the default predicate and back-off.
RetrySettings DefaultRetrySettings();

/// The retry layer over `options`; see the file comment.
std::shared_ptr<const UnaryInterceptor> UnaryClientRetryInterceptor(RetryOptions options);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_RETRY_H_
