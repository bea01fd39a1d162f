// The program's entry: builds the command tree once, runs the one command the arguments
// name, prints the server's warnings and the error report, and gives the exit status.
#ifndef QUORIX_MAIN_ENTRY_H_
#define QUORIX_MAIN_ENTRY_H_

#include <functional>

#include "cli/core/command.h"

namespace quorix::entry {

/// Called with the root after the hand-written commands are added and before the tree
/// passes run; tests add commands of their own through it.
using TreeExtension = std::function<void(cli::Command& root)>;

/// Runs the program; the result is the process exit status. The command tree is left to
/// the end of the process (the caller exits right after).
int Run(int argc, char** argv, const TreeExtension& extend = {});

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_ENTRY_H_
