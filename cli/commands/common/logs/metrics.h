// Listing label names and label values, and metric queries over logs (a series of points
// per label set over a range, or samples at one instant), each one call without retries,
// printed as plain lines, a table, or one JSON, YAML or JSONPath document.
#ifndef QUORIX_CLI_COMMANDS_COMMON_LOGS_METRICS_H_
#define QUORIX_CLI_COMMANDS_COMMON_LOGS_METRICS_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/common/logs/params.h"
#include "cli/commands/common/logs/read_deps.h"

namespace quorix::cli::logs {

/// What `labels` and `label-values` read and how they print.
struct LabelsOptions {
  /// The flags: project, window, bucket.
  CommonParams params{};
  /// The label whose values are listed (label-values only).
  std::string label{};
  /// The query argument; may be empty.
  std::string query{};
  OutputOptions output{};
};

/// Prints the label names of the window ("No labels found ..." when there are none).
Status RunLabels(const LabelsOptions& options, const ReadDeps& deps);

/// Prints the values of the label in the window, under the label name as header.
Status RunLabelValues(const LabelsOptions& options, const ReadDeps& deps);

/// What `metrics` reads and how it prints.
struct MetricsOptions {
  /// The flags: project, window, bucket, step, instant.
  MetricsParams params{};
  /// The metric query argument.
  std::string query{};
  OutputOptions output{};
};

/// A range query (or, with --instant, an instant query at the window's end), printed with
/// a summary line in the text, table and JSONPath forms.
Status RunMetrics(const MetricsOptions& options, const ReadDeps& deps);

/// The step text sent when --step is not given: the window over 100 points ("36s").
std::string DefaultStepText(Timestamp start, Timestamp end);

/// "2024-01-31 13:05:09.042": seconds since the epoch with a fraction, in `zone`.
std::string FormatTimestamp(const o11y::Zone& zone, double seconds);

/// {a="1", b="2"}: names in byte order, values quoted; "{}" for none.
std::string LabelsToString(const std::map<std::string, std::string>& labels);
/// The same on one line per label for two or more labels.
std::string LabelsToMultilineString(const std::map<std::string, std::string>& labels);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_COMMON_LOGS_METRICS_H_
