// Whether the user asked for --format: the AI read commands then print the API's answer
// in that format instead of their readable view.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_FORMAT_GIVEN_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_FORMAT_GIVEN_H_

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"

namespace quorix::cli::ai {

/// `format`, the value of the global --format (the run's Deps::globals.format), when
/// `cmd`'s command line gave the flag (whatever its value, the default "yaml" too); null
/// otherwise.
const io::OutputFormat* GivenFormat(const CommandRun& cmd, const io::OutputFormat* format);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_FORMAT_GIVEN_H_
