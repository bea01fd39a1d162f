// The command path that API calls report as the command the user invoked: the command
// words as typed (aliases stay aliases), joined by ".", e.g. "compute.instance.get".
#ifndef QUORIX_CLI_RUNTIME_ALIASING_TELEMETRY_PATH_H_
#define QUORIX_CLI_RUNTIME_ALIASING_TELEMETRY_PATH_H_

#include <span>
#include <string>
#include <vector>

#include "cli/core/command.h"

namespace quorix::cli::aliasing {

/// The typed names of the command words of a walked line (Resolve, walk.h) that lead
/// from the root to a runnable command, each step through an alias continuing at its
/// original. Empty when the words name no command, an alias does not resolve, or the
/// command reached cannot run. Flags and their values are no command words; a lone "--"
/// ends them.
std::string TelemetryCommandPath(const ResolvedLine& line);

/// TelemetryCommandPath of `args` (the process's arguments after the program name) walked
/// from `root`.
std::string TelemetryCommandPathFromArgs(Command* root, std::span<const std::string> args);

/// Every value TelemetryCommandPathFromArgs can give for the runnable commands of the
/// tree, under every combination of names and one-word aliases along each path, sorted.
std::vector<std::string> TelemetryCommandPaths(Command* root);

}  // namespace quorix::cli::aliasing

#endif  // QUORIX_CLI_RUNTIME_ALIASING_TELEMETRY_PATH_H_
