// Bounds: how long an operation wait may take, and how it ends when the service that
// answers its polls cannot be reached.
//
// A set `total` ends the whole wait, polls included, when it has passed. Polls that fail
// because the service cannot be reached are retried for at most `unreachable`; each retry
// is announced on `notices` with the time until the next try, and the wait then ends with
// the last poll error. When the wait ends at either bound the operation itself goes on,
// and `notices` is told the command that resumes waiting for it.
//
//   Bounds bounds{.total = 5min, .notices = &cmd.ErrOrStderr(),
//                 .resume = "quorix compute disk operation wait"};
//   Status s = WaitWithin(ctx, bounds, op->ID(), [&](const auto& c, const auto& options) {
//     return op->Wait(c, options);
//   });
#ifndef QUORIX_CLI_OPERATIONWAIT_BOUNDS_H_
#define QUORIX_CLI_OPERATIONWAIT_BOUNDS_H_

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/core/styling.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"

namespace quorix::cli {
struct GlobalOptions;
}  // namespace quorix::cli

namespace quorix::cli::operationwait {

/// How long polls go on failing while the service cannot be reached, by default.
inline constexpr std::chrono::minutes kDefaultUnreachableLimit{10};

/// With QUORIX_CLI_TEST=1 the interval between polls, when this variable holds a duration
/// ("50ms"): the end-to-end tests' operations are done after a counted number of polls,
/// which they need not wait a second apart for.
inline constexpr std::string_view kTestPollIntervalEnv = "QUORIX_TEST_OPERATION_POLL_INTERVAL";

/// See the file comment.
struct Bounds {
  /// The whole wait; none: as long as the operation runs.
  std::optional<std::chrono::nanoseconds> total;
  /// Retries of polls while the service cannot be reached (zero or less: without limit).
  std::chrono::nanoseconds unreachable = kDefaultUnreachableLimit;
  /// Where retries and the resume hint are told; null: standard error.
  std::ostream* notices = nullptr;
  /// The run's styling, for the notices' lines (io::StylingOf of the waiting command).
  term::Styling styling;
  /// The run's variables, where the test poll interval is read.
  Environment vars;
  /// The command that waits for an operation given its ID; empty: no hint.
  std::string resume;
};

/// The notice of a poll of operation `id` that failed with `err` and is tried again after
/// `next`: the one text of a retry, on the notices' stream or in the progress display.
std::string UnreachableNotice(std::string_view id, const Error& err, std::chrono::nanoseconds next);

/// The bounds the global flags `globals` set: the retries by
/// --operation-unreachable-timeout, no total (the caller sets it from --timeout when the
/// command line gave it); notices on standard error, no hint. The engine builds a
/// command's whole bounds (engine::WaitBoundsOf).
Bounds DefaultBounds(const GlobalOptions& globals);

/// An operation's own wait under a context and call options.
using BoundedWait = std::function<Status(const vosdk::conn::CallContext& ctx,
                                         const vosdk::conn::CallOptions& options)>;

/// Runs `wait` under `ctx` ended at `bounds.total`, with the poll options of
/// `bounds.unreachable` and its notices (a wait that polls by itself takes its retry rule
/// from them, vosdk::operations::WaitRetryOf, and may show the notices its own way), and
/// the test interval of kTestPollIntervalEnv when it is set; a test interval that is no
/// duration or is not positive fails before the wait.
/// Its result, except that the end of the total bound fails with "waiting for operation
/// <id> timed out after <total>: …" and the status DEADLINE_EXCEEDED; the end at either
/// bound also tells the resume hint.
Status WaitWithin(const vosdk::conn::CallContext& ctx, const Bounds& bounds,
                  std::string_view operation_id, const BoundedWait& wait);

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_BOUNDS_H_
