// The program's entry: builds the command tree once, runs the one command the arguments
// name, prints the server's warnings and the error report, and gives the exit status.
// Standard output is flushed at the end of a run; where the program put cli::OutputBuffer
// under it (cli/core/output_buffer.h, main.cc does), a write of it that failed is reported
// there, once ("write output: no space left on device"), and fails the run; a reader that
// closed its pipe ends the process by SIGPIPE, quietly, or, with SIGPIPE ignored, is no
// failure of the run and is told nothing. A test that runs the entry with
// std::cout over a buffer of its own reads what it printed there.
#ifndef QUORIX_MAIN_ENTRY_H_
#define QUORIX_MAIN_ENTRY_H_

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/run_terminals.h"
#include "main/stored/help_pages_data.h"
#include "main/stored/tree_table.h"

namespace quorix::entry {

/// Called with the root after the hand-written commands are added and before the tree
/// passes run; tests add commands of their own through it.
using TreeExtension = std::function<void(cli::Command& root)>;

/// Runs the program; the result is the process exit status. The command tree is left to
/// the end of the process (the caller exits right after). `terminals` says which standard
/// streams are terminals; the run asks no descriptor again (cli/core/run_terminals.h).
int Run(int argc, char** argv, const TreeExtension& extend = {},
        cli::StandardTerminals terminals = cli::AskStandardTerminals());

/// Runs the program with the command table of its tree, in two steps. Help and completion
/// are answered from a tree made from `table` (no live tree, no schema descriptors): a
/// stored page from `pages` before any flag is made where the help line resolves to a
/// command whose page they hold (main/stored/stored_help.h), else a run on that tree.
/// Every other command line, or one the table cannot answer, runs on the live tree it
/// needs: a line that starts with a stand-alone command (StandAloneCommands) on a tree
/// of that command alone, one that starts with another top-level command on a tree of the
/// packages it needs (BuildGroupTree), every other on the whole tree. An empty table
/// answers nothing and builds the whole tree. Each tree binds global flags of its own.
int Run(int argc, char** argv, const TreeTable& table, const HelpPages& pages = kNoHelpPages,
        cli::StandardTerminals terminals = cli::AskStandardTerminals());

/// The program's finished live tree, as a run builds it (for the generator of the table).
std::unique_ptr<cli::Command> BuildProgramTree();

/// The tree a run makes from `table` for help and completion.
std::unique_ptr<cli::Command> BuildTableTree(const TreeTable& table);

/// The top-level hand-written commands that a run with a table builds alone (version,
/// config, …), without the generated groups; and the tree such a run builds for one of
/// them (null for another name).
std::vector<std::string_view> StandAloneCommands();
std::unique_ptr<cli::Command> BuildStandAloneTree(std::string_view name);

/// The tree a run with `table` builds for a command line under the top-level command
/// `name` (a generated group): its packages and those its aliases lead to, every
/// hand-written command, the passes. Null where such a run builds the whole tree.
std::unique_ptr<cli::Command> BuildGroupTree(const TreeTable& table, std::string_view name);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_ENTRY_H_
