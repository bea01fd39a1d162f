// The absolute path of the running executable, computed once at start, for the
// self-update, the Kubernetes exec plugin, the Docker helper script and the SSH block.
//
// It is the path under which the system started the program, made absolute against the
// working directory at start. Symbolic links are not resolved (the self-update does).
#ifndef QUORIX_CLI_CORE_EXECUTABLE_PATH_H_
#define QUORIX_CLI_CORE_EXECUTABLE_PATH_H_

#include <optional>
#include <string>
#include <string_view>

namespace quorix::cli {

/// The rule, as a pure function: `started_as` is the path under which the system started
/// the program (may be empty), `argv0` the first process argument, `cwd` the working
/// directory at start (none when unknown). An empty `started_as` gives `argv0`; an
/// absolute one is kept; a relative one loses a leading "./" (when longer than two
/// characters) and is joined to `cwd`, or gives `argv0` when `cwd` is unknown.
std::string ComputeExecutablePath(std::string_view started_as, std::string_view argv0,
                                  const std::optional<std::string>& cwd);

/// Computes ExecutablePath() from the system's record of how the program was started;
/// to be called first thing in main.
void InitExecutablePath(std::string_view argv0);

/// The path computed by InitExecutablePath (computed on first use when it was not called).
const std::string& ExecutablePath();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_EXECUTABLE_PATH_H_
