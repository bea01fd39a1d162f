// The help a command line asks for, written before the run from the pages stored at build
// time (help_pages.h).
//
// A line of command words and one "--help" or "-h" at the end, or "help" and command
// words, whose command's help is a stored page gets that page before any command's flags
// or the global flags are made: a large command's flags cost more than the rest of such a
// run. The words resolve as the run resolves them (Resolve of walk.h, the line put in the
// command's context as the run puts it, WithLine): by name or alias, an alias handing the
// words after it to its original, the line's aliases naming the page's path; and every
// command's "--help" and "-h" are the root's help flag (a test holds that for the whole
// tree). So the page is the one the run writes. A deprecated command on the way warns
// first, a broken alias fails, a flag among the words would build flag sets, and a command
// that parses no flags takes "--help" for itself: those lines are left to the run.
//
//   if (WriteStoredHelpOfLine(root, {"help", "compute", "v1", "disk", "get"})) return 0;
#ifndef QUORIX_MAIN_STORED_STORED_HELP_H_
#define QUORIX_MAIN_STORED_STORED_HELP_H_

#include <span>
#include <string>

#include "cli/core/command.h"

namespace quorix::entry {

/// Whether the command line asks only for help or completion, which a tree made from the
/// command table answers (tree_table.h).
bool AsksForHelpOrCompletion(std::span<const std::string> args);

/// Writes the stored page the help line `args` asks for, resolved from `root`; says
/// whether it wrote it (false for every other line).
bool WriteStoredHelpOfLine(cli::Command& root, std::span<const std::string> args);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_STORED_HELP_H_
