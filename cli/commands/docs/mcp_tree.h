// The plain command tree for an assistant server: every command with its short text, the
// list of its subcommands, and for leaves the lines of their own flags from template help.
#ifndef QUORIX_CLI_COMMANDS_DOCS_MCP_TREE_H_
#define QUORIX_CLI_COMMANDS_DOCS_MCP_TREE_H_

#include <ostream>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::docs {

/// The tree of `cmd`, always from its root, written to `out`. Deprecated commands are left
/// out with everything below them. The commands' own streams are left as they were (help
/// is asked onto `out`). A write failure of `out` is reported. Each command's help is shown
/// in `shown_in` when given (a showing, cli/core/line_run.h), else in the command's context.
Status PrintMCPCommandsTree(Command& cmd, std::ostream& out, const Context* shown_in = nullptr);

/// The lines of the "Flags:" section of the command's help, shown as PrintMCPCommandsTree
/// shows it; "\n" when it has none.
std::string LocalFlagsUsage(Command& cmd, const Context* shown_in = nullptr);

/// `text` without the lines that mention "--async", "--diff" or "--full".
std::string PruneFlagLines(std::string_view text);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_MCP_TREE_H_
