// Listing label names and label values, and metric queries over logs (a series of points
// per label set over a range, or samples at one instant), each one call without retries,
// printed as plain lines, a table, or one JSON, YAML or JSONPath document.
#ifndef QUORIX_CLI_COMMANDS_LOGGING_LOGS_METRICS_H_
#define QUORIX_CLI_COMMANDS_LOGGING_LOGS_METRICS_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/logging/logs/params.h"
#include "cli/core/command.h"
#include "o11y/lokiapi/client.h"

namespace quorix::cli::logs {

/// Prints the label names of the window ("No labels found ..." when there are none).
Status Labels(Command& cmd, ::o11y::lokiapi::Invoker& client, CommonParams& params,
              std::string_view query);

/// Prints the values of `label` in the window, under the label name as header.
Status LabelValues(Command& cmd, ::o11y::lokiapi::Invoker& client, std::string_view label,
                   CommonParams& params, std::string_view query);

/// Builds the run's client for the record's project and runs Metrics.
Status RunMetrics(Command& cmd, MetricsParams& params, std::string_view query);

/// A range query (or, with --instant, an instant query at the window's end), printed with
/// a summary line in the text, table and JSONPath forms.
Status Metrics(Command& cmd, ::o11y::lokiapi::Invoker& client, MetricsParams& params,
               std::string_view query);

/// The step text sent when --step is not given: the window over 100 points ("36s").
std::string DefaultStepText(Timestamp start, Timestamp end);

/// "2024-01-31 13:05:09.042": seconds since the epoch with a fraction, in `zone`.
std::string FormatTimestamp(const o11y::Zone& zone, double seconds);

/// {a="1", b="2"}: names in byte order, values quoted; "{}" for none.
std::string LabelsToString(const std::map<std::string, std::string>& labels);
/// The same on one line per label for two or more labels.
std::string LabelsToMultilineString(const std::map<std::string, std::string>& labels);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_LOGGING_LOGS_METRICS_H_
