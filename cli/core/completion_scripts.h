// Completion scripts for bash, zsh, fish and PowerShell, and the `completion` command that
// prints them.
//
// Every script asks the program for candidates with the request protocol of
// completion.h and then does what the directive says. The scripts pass the typed words
// to the program as plain arguments (only surrounding quotes and backslash escapes are
// removed); they never evaluate them, so completing a line that holds "$(...)" runs
// nothing.
#ifndef QUORIX_CLI_CORE_COMPLETION_SCRIPTS_H_
#define QUORIX_CLI_CORE_COMPLETION_SCRIPTS_H_

#include <memory>
#include <string>
#include <string_view>

#include "cli/core/command.h"

namespace quorix::cli {

/// The bash script for `program`. It needs bash 4 or later and nothing else.
std::string BashCompletionScript(std::string_view program, bool descriptions);
/// The zsh script for `program`.
std::string ZshCompletionScript(std::string_view program, bool descriptions);
/// The fish script for `program`.
std::string FishCompletionScript(std::string_view program, bool descriptions);
/// The PowerShell script for `program`.
std::string PowerShellCompletionScript(std::string_view program, bool descriptions);

/// The `completion` command with its subcommands `bash`, `zsh`, `fish` and `powershell`,
/// each printing its script for the root `program` (with a --no-descriptions flag unless
/// `options` switch it off).
std::unique_ptr<Command> NewCompletionCommand(std::string_view program,
                                              const CompletionOptions& options);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMPLETION_SCRIPTS_H_
