// The check of a command line against the command tree before it runs.
//
// The entry reads the run's walk of the arguments (ResolveRun, execute.h) before the run, so
// that a mistyped command or flag is reported with the closest valid names and the help of
// the command reached so far:
//
//   unknown command "computr" for "quorix", did you mean "compute" ?
//
//   To see available options, use:
//       $ quorix --help
//
// The first unknown word or flag from the left is reported; what follows "--" is never
// looked at, and neither is a line that starts with "completion" or the hidden completion
// commands. A line of the root's `help` is checked as the line of its topic
// (ResolveHelpTopic, walk.h): `help computr` as `computr --help`. A word below a command without
// children is a positional argument, left to the command's own check.
#ifndef QUORIX_CLI_RUNTIME_UNKNOWNCOMMAND_PREFLIGHT_H_
#define QUORIX_CLI_RUNTIME_UNKNOWNCOMMAND_PREFLIGHT_H_

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::io {

/// The outcome of the check: on failure, the command at which the walk stopped.
struct PreflightResult {
  const Command* command = nullptr;
  Status status;
};

/// Checks a command line as the run's walk read it (ResolveRun, execute.h); see the file
/// comment. Errors: `unknown command "w" for "path"…`, `unknown flag --x for "path"…`,
/// `unknown flag -x for "path"…`, each ending with the help hint; the path is the one typed,
/// through aliases too.
PreflightResult PreflightUnknownCommand(const ResolvedLine& line);

/// The check of `args` (the command line without the program name) walked from `root`.
PreflightResult PreflightUnknownCommand(Command& root, std::span<const std::string> args);

/// ", did you mean "a" or "b" ?" for an unknown command word below `cmd` (its children's
/// names and aliases, hidden ones too), or "".
std::string SuggestedCommands(const Command& cmd, std::string_view word);

/// ", did you mean --a or --b ?" for an unknown flag of `cmd` (given with or without its
/// leading "--"), or "".
std::string SuggestedFlags(const Command& cmd, std::string_view flag);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_RUNTIME_UNKNOWNCOMMAND_PREFLIGHT_H_
