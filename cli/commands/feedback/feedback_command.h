// The `feedback` command (prints the feedback form's address and opens it) and
// `feedback disable` (switches the feedback suggestion off for good).
#ifndef QUORIX_CLI_COMMANDS_FEEDBACK_FEEDBACK_COMMAND_H_
#define QUORIX_CLI_COMMANDS_FEEDBACK_FEEDBACK_COMMAND_H_

#include <memory>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"

namespace quorix::cli::custom {

/// The ready `feedback` group with its `disable` subcommand.
std::unique_ptr<Command> NewFeedbackCommand();

/// `feedback disable`: switches the suggestion off and says so on `io.out`.
Status RunFeedbackDisable(const RunIO& io);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_FEEDBACK_FEEDBACK_COMMAND_H_
