// The framework's own help: the `help` command and the default help and usage texts, for commands
// whose tree installs no help function of its own.
//
// Help of a command: its long description (or its short one), a blank line, then its
// usage. Usage:
//
//   Usage:
//     quorix disk get [id] [flags]
//     quorix disk [command]
//
//   Aliases:
//     disk, disks
//
//   Examples:
//   ...
//
//   Available Commands:
//     get         Get a disk.
//
//   Flags:
//     -h, --help   help for disk
//
//   Global Flags:
//         --debug   Enable debug logs.
//
//   Use "quorix disk [command] --help" for more information about a command.
#ifndef QUORIX_CLI_CORE_HELP_H_
#define QUORIX_CLI_CORE_HELP_H_

#include <memory>
#include <ostream>
#include <string>

#include "cli/core/command.h"

namespace quorix::cli {

/// Prints the default help of `cmd` to its output stream.
void DefaultHelpFunc(Command& cmd, Args args, std::ostream& out);

/// Prints the default usage of `cmd` to `out`.
Status DefaultUsageFunc(const Command& cmd, std::ostream& out);

/// The default usage text of `cmd`.
std::string DefaultUsageText(const Command& cmd);

/// The `help [command]` command: shows the help of the command its words name, or
/// "Unknown help topic ..." and the root's usage.
std::unique_ptr<Command> NewHelpCommand(std::string_view program);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_HELP_H_
