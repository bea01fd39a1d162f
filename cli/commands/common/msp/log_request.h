// The request of one page of a workload's log lines, as the log read host of the platform
// answers it: an HTTPS GET of the project's `query_range` path with a stream selector, a
// window in nanoseconds, a limit and a direction, and a "Bearer" authorization.
//
//   LogReadSettings settings = LogReadSettingsFromEnv().value();
//   std::string url = QueryRangeURL(LogReadHost(id, settings), "project-e00p",
//                                   {.selector = StreamSelector("default", "vmapp_id", id),
//                                    .limit = 100, .start = from, .end = to});
//
// The host is fixed per platform domain: IDs of the testing routing code "e0t" are read
// from the testing domain's host, every other ID from the production host. Both can be
// replaced (QUORIX_AI_LOGS_HOST), and so can the pause between the polls of follow mode
// (QUORIX_AI_LOGS_POLL_INTERVAL).
#ifndef QUORIX_CLI_COMMANDS_COMMON_MSP_LOG_REQUEST_H_
#define QUORIX_CLI_COMMANDS_COMMON_MSP_LOG_REQUEST_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "base/text.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::msp {

/// Replaces both log read hosts ("127.0.0.1:8443"); empty: the platform's.
inline constexpr std::string_view kLogHostEnv = "QUORIX_AI_LOGS_HOST";
/// Replaces the pause between the polls of follow mode ("2s", "50ms").
inline constexpr std::string_view kLogPollIntervalEnv = "QUORIX_AI_LOGS_POLL_INTERVAL";

/// The routing code of the platform's testing domain.
inline constexpr std::string_view kTestingRoutingCode = "e0t";

/// Where a workload's log lines are read and how often follow mode asks again.
struct LogReadSettings {
  std::string production_host;
  std::string testing_host;
  std::chrono::nanoseconds poll_interval = std::chrono::seconds(2);
  /// Bounds one whole exchange (connecting, sending, reading the body).
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(30);
};

/// The platform's hosts, intervals and time-out: "read.logging." before the default API
/// endpoint of the build, and before the testing domain's API endpoint.
LogReadSettings DefaultLogReadSettings();

/// The defaults with the replacements of the environment. A host that is not a host name
/// or address with an optional port, or an interval that is no duration or is negative,
/// is an invalid argument naming the variable.
Result<LogReadSettings> LogReadSettingsFromEnv(const Environment& env);

/// The host that holds the lines of `id`.
const std::string& LogReadHost(const vosdk::vrid::Vrid& id, const LogReadSettings& settings);

/// `{__bucket__="<bucket>", <label>="<id>"}` with the ID's whole text.
std::string StreamSelector(std::string_view bucket, std::string_view label,
                           const vosdk::vrid::Vrid& id);

/// The parameters of one query_range request.
struct QueryRange {
  std::string selector;
  int64_t limit = 0;
  Timestamp start{};
  Timestamp end{};
  bool forward = false;
};

/// "https://<host>/projects/<project>/loki/api/v1/query_range?direction=…&end=…&limit=…&
/// query=…&start=…": the project is one escaped path segment, the parameters are
/// form-encoded in the order of their names, times as decimal nanoseconds since the epoch.
std::string QueryRangeURL(std::string_view host, std::string_view project, const QueryRange& query);

/// The status line's text of an HTTP status: "404 Not Found"; the number alone for a code
/// without a standard reason.
std::string StatusLine(int status);

}  // namespace quorix::cli::msp

#endif  // QUORIX_CLI_COMMANDS_COMMON_MSP_LOG_REQUEST_H_
