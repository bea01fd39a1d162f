// Completion functions and registrations that the command tree installs at start-up.
#ifndef QUORIX_CLI_CORE_COMPLETION_HELPERS_H_
#define QUORIX_CLI_CORE_COMPLETION_HELPERS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli {

/// Registers for the flag a completion that offers nothing with the default directive,
/// so that the shell completes file names. A failure stops the program at start-up
/// with "register flag completion for %q flag: %w" (exit status 2).
void RegisterFileAutocompletion(Command& cmd, std::string_view flag_name);

/// Lists the profile names of the configuration for a command.
using ProfileLister = std::function<Result<std::vector<std::string>>(Command& cmd)>;

/// A completion function that offers the listed profile names with "no file completion",
/// or nothing with "error" when listing fails. A name holding a TAB is left out: the shell
/// would complete the part before it.
CompletionFunc ProfilesArgsFunction(ProfileLister list_profiles);

/// The completion defaults of a command: every flag of its own flag set without a
/// completion function gets one that offers nothing and no file names (applied when the
/// command's flags are built); and when the command has neither valid arguments nor an
/// argument completion function nor an available child, its arguments complete as the
/// names of its flags ("--name"), leaving out flags already given unless their type is
/// a list ("...Slice") or "stringToString".
void SetNoFileCompletionFunc(Command& cmd);
/// Its first half alone: the flags' completion, for a command known to have available
/// children, whose making it leaves pending.
void SetNoFileFlagCompletions(Command& cmd);

/// The argument completion that SetNoFileCompletionFunc gives: the names of the flags.
Completions FlagNameCompletions(Command& cmd, Args args, std::string_view to_complete);
/// Whether `fn` is FlagNameCompletions itself.
bool IsFlagNameCompletions(const CompletionFunc& fn);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMPLETION_HELPERS_H_
