// The scripts of a Duzezo made from a failed job that prepare and run the user's editable
// copy of the job's command.
//
// Injected files are read-only inside the container, so the editable copies live in the
// persistent workspace W: the bootstrap makes W/raverere and copies the job's command
// (D/original-command.sh, as W/raverere/command.sh) and its rerun manifest
// (D/rerun-job.json) there unless a copy exists already, so edits survive restarts. The
// container runs the bootstrap at start; the run script (D/raverere, run as
// `sh D/raverere run`) runs it too, then shows and runs the editable command.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SCRIPTS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SCRIPTS_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// The bootstrap for the workspace `workspace` and the directory `dir` of the injected
/// files, without a final line break. It stops at the first failing command with that
/// command's status.
std::string RaverereBootstrapScript(std::string_view workspace, std::string_view dir);

/// The run script: the bootstrap, then with the one argument "run" it prints the editable
/// command on standard error, runs it with sh in the current directory, reports its status
/// and exits with it. Any other use prints "Usage: raverere run" and exits with 2, as does
/// an editable command that is not a regular file.
std::string RaverereHelper(std::string_view workspace, std::string_view dir);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SCRIPTS_H_
