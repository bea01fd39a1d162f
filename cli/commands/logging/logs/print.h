// Running a log entry query and printing the entries: one pass over the window, page by
// page, with a closing summary, or following the logs by polling for entries newer than
// the last one printed until the command is stopped. Entries print as coloured text lines
// (the default), one table per page, or one JSON, YAML or JSONPath document per entry.
#ifndef QUORIX_CLI_COMMANDS_LOGGING_LOGS_PRINT_H_
#define QUORIX_CLI_COMMANDS_LOGGING_LOGS_PRINT_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/logging/logs/params.h"
#include "cli/commands/logging/o11y/time_values.h"
#include "cli/core/command.h"
#include "o11y/logssdk/fetch.h"

namespace quorix::cli::logs {

/// The clock and the pause of follow mode; tests replace both.
struct FollowOptions {
  std::function<Timestamp()> now = o11y::Now;
  std::chrono::nanoseconds interval = std::chrono::seconds(5);
  /// Waits `d`; false when the context ended first.
  std::function<bool(const vosdk::conn::CallContext& ctx, std::chrono::nanoseconds d)> sleep =
      [](const vosdk::conn::CallContext& ctx, std::chrono::nanoseconds d) {
        return ctx.SleepFor(d);
      };
};

/// FollowLogs when --follow is set, else PrintLogs.
Status Run(Command& cmd, ::o11y::lokiapi::Invoker& client, Params& params, std::string_view query,
           std::string_view resource_id, const FollowOptions& follow = {});

/// Fetches the window once and prints each page as it arrives, then "Total: N" or the
/// no-logs line (neither in the JSON and YAML forms).
Status PrintLogs(Command& cmd, ::o11y::lokiapi::Invoker& client, Params& params,
                 std::string_view query, std::string_view resource_id);

/// Polls from the window's start on, oldest first, printing what is new each time, until
/// the command's context ends.
Status FollowLogs(Command& cmd, ::o11y::lokiapi::Invoker& client, Params& params,
                  std::string_view query, std::string_view resource_id,
                  const FollowOptions& options = {});

/// The output form: the kind of --format when the user gave it, else "text".
std::string OutputForm(Command& cmd);

/// Prints one page in `form` to the command's output, times in `zone`, and flushes it.
void PrintFormattedLogs(Command& cmd, const std::vector<::o11y::logssdk::Entry>& entries,
                        std::string_view form, const o11y::Zone& zone);

/// The internal error of a failed log API read: `message` as its text, `trace_id` recorded
/// in the run's container.
Error ErrorInfoToError(const Command& cmd, std::string_view message, std::string_view trace_id);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_LOGGING_LOGS_PRINT_H_
