// Where the files of a Duzezo made from a failed job go inside its container: the
// generated files in the RaverEre directory D (by default /quorix-raverere), the editable
// copies in the directory "raverere" of the persistent workspace.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PATHS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PATHS_H_

#include <string>
#include <string_view>

#include "cli/core/abs_path.h"

namespace quorix::cli::ai {

/// The first choice for D; then the same followed by "-1", "-2" and so on.
inline constexpr char kRaverereDirectory[] = "/quorix-raverere";
/// The first choice for a workspace moved away from the job's paths; then "-1", "-2"...
inline constexpr char kRaverereWorkspaceFallback[] = "/quorix-duzezo-workspace";

/// The generated files in D, in the order they are injected.
inline constexpr char kRaverereFailureFile[] = "failure.json";
inline constexpr char kRaverereRerunFile[] = "rerun-job.json";
inline constexpr char kRaverereCommandFile[] = "original-command.sh";
inline constexpr char kRaverereRunScript[] = "raverere";
inline constexpr const char* kRaverereFileNames[] = {kRaverereFailureFile, kRaverereRerunFile,
                                                     kRaverereCommandFile, kRaverereRunScript};

/// The directory of the workspace that holds the editable copies, and the name of the
/// command's copy there (the manifest's keeps its name).
inline constexpr char kRaverereWorkspaceDir[] = "raverere";
inline constexpr char kRaverereEditableCommandFile[] = "command.sh";

/// `dir` and `name` joined as a slash-separated path, cleaned.
inline std::string JoinContainerPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path += '/';
  path += name;
  return CleanPath(path);
}

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PATHS_H_
