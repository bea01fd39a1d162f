// Paged log fetching over the log query API: a time window read page by page through
// QueryRange, transient answers (429, 502, 503, 504) retried with exponential back-off,
// each page turned into sorted entries with a severity level, the entries that two
// neighbouring pages both return (those sharing the boundary timestamp) dropped, and each
// page's new entries handed to a callback on the caller's thread.
//
//   auto params = NewFetchParams(client, start, end, {WithBaseQuery("{app=\"x\"}")});
//   Status s = FetchStream(ctx, *params, [&](std::vector<Entry> page) { ...; return Ok(); });
//
// Memory is bounded by one page: nothing of a page is kept after its callback but the
// entries sharing its last timestamp.
#ifndef QUORIX_O11Y_LOGSSDK_FETCH_H_
#define QUORIX_O11Y_LOGSSDK_FETCH_H_

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "o11y/lokiapi/client.h"

namespace o11y::logssdk {

using quorix::Error;
using quorix::Result;
using quorix::Status;
using quorix::Timestamp;
using vosdk::conn::CallContext;
using Labels = std::map<std::string, std::string>;

/// An entry's severity: "trace", "debug", "info", "warn", "error", "fatal" or "unknown".
using Level = std::string;

/// One log entry.
struct Entry {
  Timestamp time;
  std::string message;
  /// The stream's labels without "level"; absent when the stream had none.
  std::optional<Labels> labels;
  Level level;
};

/// What parsing one page yields.
struct LogResult {
  std::vector<Entry> entries;  ///< sorted by time, in the fetch's direction
  Timestamp oldest;
  Timestamp newest;
};

/// A page whose result is not a list of streams: "expected streams result, got %s".
struct UnexpectedResultTypeError : quorix::ErrorKind {
  std::string type;
};

/// The parameters of one paged fetch; made by NewFetchParams.
struct FetchParams {
  lokiapi::Client* client = nullptr;
  std::string query;
  std::string base_query;
  Timestamp start{};
  Timestamp end{};
  std::string direction = "backward";
  int64_t limit = 100;
  int64_t page_size = 1000;
  int max_retries = 3;
  std::chrono::nanoseconds retry_min_wait = std::chrono::milliseconds(500);
  std::chrono::nanoseconds retry_max_wait = std::chrono::seconds(5);
};

using FetchOption = std::function<void(FetchParams&)>;
FetchOption WithQuery(std::string query);
FetchOption WithBaseQuery(std::string selector);
FetchOption WithLimit(int64_t limit);
FetchOption WithDirection(std::string direction);
FetchOption WithPageSize(int64_t page_size);
FetchOption WithRetry(int max_retries, std::chrono::nanoseconds min_wait,
                      std::chrono::nanoseconds max_wait);

/// Most entries one fetch delivers.
inline constexpr int64_t kMaxLimit = 10'000'000;

/// Applies the options over the defaults and validates ("client is required", "at least one
/// of query or base_query is required", "start is required", "end is required",
/// "start (%s) must be before end (%s)", "limit %d exceeds maximum %d"), then normalises the
/// limit (below 1: 100), the page size (1 to 1000) and the retries (not negative). Only an
/// absent start or end is missing: every instant is a time, the epoch and those before it
/// among them.
Result<FetchParams> NewFetchParams(lokiapi::Client* client, std::optional<Timestamp> start,
                                   std::optional<Timestamp> end,
                                   const std::vector<FetchOption>& options = {});

using PageCallback = std::function<Status(std::vector<Entry> entries)>;

/// Fetches the window page by page; see the file comment. Failures of a page read
/// "page %d: ..."; the callback's own error is returned unchanged.
Status FetchStream(const CallContext& ctx, FetchParams params, const PageCallback& callback);

/// Turns the data of a query answer into sorted entries.
Result<LogResult> ParseLogEntries(std::string_view direction,
                                  const lokiapi::QueryResponseData& data);

/// The step of a metric range query spreading the window over about `points` points
/// (never below 2 ms).
std::chrono::nanoseconds DefaultStep(Timestamp start, Timestamp end, int64_t points);

/// What a failed call reports: the status code (0 when none), a message and a trace ID.
struct ErrorInfo {
  int status = 0;
  std::string message;
  std::string trace_id;
};
ErrorInfo ExtractError(const Error& error);

/// The level marker: one blank on a background colour (a plain blank without colour).
std::string Mark(std::string_view level, bool color);

/// The serialised form of an entry: keys "timestamp", "message", "level", "labels" (left out
/// when empty), compact, in that order.
std::string EntryJSON(const Entry& entry, std::string_view timestamp);

/// A stream selector with "=" matchers (and line filters), as LogQL text.
struct LabelSelector {
  struct Matcher {
    std::string label;
    std::string op;
    std::string value;
  };
  struct LineFilter {
    std::string op;
    std::string value;
  };
  std::vector<Matcher> matchers;
  std::vector<LineFilter> line_filters;
  /// {a="b",c="d"} |= "x"; "{}" without matchers.
  std::string String() const;
};

/// Whether `direction` pages forward ("forward" or "FORWARD"; everything else is backward).
bool IsForward(std::string_view direction);

}  // namespace o11y::logssdk

#endif  // QUORIX_O11Y_LOGSSDK_FETCH_H_
