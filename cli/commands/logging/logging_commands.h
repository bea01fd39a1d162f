// The hand-written commands of the `logging` group: `query` (fetch or follow log entries),
// `metrics` (a metric query over logs), `labels` and `label-values`. Each command function
// builds the log API client of the project, fills the options of its read and calls the
// read's Run function (common/logs/print.h, common/logs/metrics.h) with ReadDepsOf the command.
//
//   if (Command* logging = FindLoggingGroup(root)) AddCustomCommands(*logging);
#ifndef QUORIX_CLI_COMMANDS_LOGGING_LOGGING_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_LOGGING_LOGGING_COMMANDS_H_

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli::custom::logging {

/// Adds query, metrics, labels and label-values, in that order, under `logging`.
void AddCustomCommands(Command& logging);

/// Adds them under the root's `logging` group; an internal error when there is none.
Status AddToRoot(Command& root);

std::unique_ptr<Command> QueryCommand();
std::unique_ptr<Command> MetricsCommand();
std::unique_ptr<Command> LabelsCommand();
std::unique_ptr<Command> LabelValuesCommand();

/// The positional-argument annotation of query and labels, or with the `label` entry first,
/// of label-values.
CommandAnnotations CommandAnnotationsFor(bool with_label);
/// The positional-argument annotation of metrics.
CommandAnnotations MetricsAnnotations();

}  // namespace quorix::cli::custom::logging

#endif  // QUORIX_CLI_COMMANDS_LOGGING_LOGGING_COMMANDS_H_
