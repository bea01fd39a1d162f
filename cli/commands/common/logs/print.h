// Running a log entry query and printing the entries: one pass over the window, page by
// page, with a closing summary, or following the logs by polling for entries newer than
// the last one printed until the command is stopped. Entries print as coloured text lines
// (the default), one table per page, or one JSON, YAML or JSONPath document per entry.
#ifndef QUORIX_CLI_COMMANDS_COMMON_LOGS_PRINT_H_
#define QUORIX_CLI_COMMANDS_COMMON_LOGS_PRINT_H_

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/common/logs/params.h"
#include "cli/commands/common/logs/read_deps.h"
#include "cli/commands/common/o11y/time_values.h"
#include "o11y/logssdk/fetch.h"

namespace quorix::cli::logs {

/// What a log entry query reads and how it prints.
struct QueryOptions {
  /// The flags: project, window, bucket, limit, direction, follow.
  Params params{};
  /// The query argument; may be empty.
  std::string query{};
  /// The value of the base selector's sp_resource_id matcher; none when empty.
  std::string resource_id{};
  OutputOptions output{};
  /// Retries of a page answered 429, 502, 503 or 504 (--retries).
  int retries = 3;
  /// The pause between two polls of follow mode.
  std::chrono::nanoseconds follow_interval = std::chrono::seconds(5);
};

/// With --follow, polls from the window's start on, oldest first, printing what is new
/// each time, until the context ends (only a passed deadline is an error). Otherwise
/// fetches the window once and prints each page as it arrives, then "Total: N" or the
/// no-logs line (neither in the JSON and YAML forms). The window is resolved against
/// `deps.io.now`.
Status RunQuery(const QueryOptions& options, const ReadDeps& deps);

/// Prints one page in the output form to `deps.io.out`, times in `zone`, and flushes it;
/// an output that fails is an error of kind OutputWriteError (cli/core/output_failure.h).
Status PrintFormattedLogs(const ReadDeps& deps, const OutputOptions& output,
                          const std::vector<::o11y::logssdk::Entry>& entries,
                          const o11y::Zone& zone);

/// Whether the output form prints documents (JSON, YAML, JSONPath) rather than lines.
bool IsDocumentForm(std::string_view form);

/// The internal error of a failed log API read: `message` as its text, `trace_id` recorded
/// in the run's container of `ctx`, where the error report ends with it.
Error ErrorInfoToError(const vosdk::conn::CallContext& ctx, std::string_view message,
                       std::string_view trace_id);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_COMMON_LOGS_PRINT_H_
