// Client keepalive from the environment.
//
//   QUORIX_GRPC_KEEPALIVE_TIME                   duration ("30s"); "0" turns keepalive off (20s)
//   QUORIX_GRPC_KEEPALIVE_TIMEOUT                duration, above zero while keepalive is on (10s)
//   QUORIX_GRPC_KEEPALIVE_PERMIT_WITHOUT_STREAM  boolean (true)
//
// Values are trimmed; an empty or blank value counts as unset. Durations are decimal
// numbers with units ns, us (µs), ms, s, m, h, such as "1m30s".
#ifndef QUORIX_VOSDK_KEEPALIVE_H_
#define QUORIX_VOSDK_KEEPALIVE_H_

#include <chrono>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"

namespace vosdk {

inline constexpr char kKeepaliveTimeEnv[] = "QUORIX_GRPC_KEEPALIVE_TIME";
inline constexpr char kKeepaliveTimeoutEnv[] = "QUORIX_GRPC_KEEPALIVE_TIMEOUT";
inline constexpr char kKeepalivePermitWithoutStreamEnv[] =
    "QUORIX_GRPC_KEEPALIVE_PERMIT_WITHOUT_STREAM";

/// The keepalive of the SDK's connections.
struct KeepaliveSettings {
  std::chrono::nanoseconds time = std::chrono::seconds(20);
  std::chrono::nanoseconds timeout = std::chrono::seconds(10);
  bool permit_without_stream = true;
  /// Keepalive is on exactly when `time` is not zero.
  bool enabled() const { return time != std::chrono::nanoseconds::zero(); }
};

/// The process environment, read live: the SDK's callers need not have installed one.
quorix::Environment ProcessEnv();

/// The settings from the three variables, or the first failure: "parse <VAR>: <error>",
/// "<VAR> must not be negative", or "QUORIX_GRPC_KEEPALIVE_TIMEOUT must be positive when
/// keepalive is enabled".
quorix::Result<KeepaliveSettings> KeepaliveFromEnv(const quorix::Environment& env = ProcessEnv());

/// A duration text ("1m30s", "-5s", "1.5h", "0"), or `invalid duration "x"`,
/// `missing unit in duration "1"`, `unknown unit "d" in duration "1d"`.
quorix::Result<std::chrono::nanoseconds> ParseDuration(std::string_view text);

/// "1", "t", "T", "true", "TRUE", "True" and their false forms, or `invalid boolean "x"`.
quorix::Result<bool> ParseBool(std::string_view text);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_KEEPALIVE_H_
