// Paths of the run configuration's files, made absolute against a working directory that
// callers (and tests) may give instead of the process's.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_PATHS_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_PATHS_H_

#include <string>

#include "base/result.h"

namespace quorix::cli::ai {

/// The process's working directory.
Result<std::string> ProcessWorkingDir();

/// `path` made absolute against `working_dir` (empty for the process's) and cleaned.
Result<std::string> AbsoluteFrom(const std::string& path, const std::string& working_dir);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_PATHS_H_
