// The command table: the finished command tree written down at build time, so that help
// and completion need neither the live tree nor any schema descriptor.
//
//   build:  quorix_tree_table_gen writes the finished live tree down as a C++ file that
//           the quorix program links (tree_table_writer.h);
//   start:  AttachTableTree(table, root) hangs commands made from the table under the
//           live root (its global flags are the program's own), each command's
//           children and flags made only when they are first needed: a help or
//           completion line makes the commands on its way and the lists it shows.
//
// A table command holds what help, usage errors, suggestions and completion read: texts,
// aliases, annotations, switches, valid arguments, and per flag its name, shorthand,
// usage, type name, default text, no-option default, marks, annotations and fixed
// completions. What only running can do is left out: a table command's run function,
// a flag value whose reading the table cannot repeat, or a completion function that
// computes its candidates is a stand-in (IsTableStandIn), and the entry gives a line that
// would reach one to the live tree before anything runs (table_answer.h). A stand-in
// reached fails (TableFallback) or offers nothing with the error directive.
#ifndef QUORIX_MAIN_STORED_TREE_TABLE_H_
#define QUORIX_MAIN_STORED_TREE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "main/stored/tree_table_data.h"

namespace quorix::entry {

/// Adds the commands of `table` under `root` (which has its own flags and texts), with
/// the steps the start-up passes give: alias behaviour, completion defaults and the
/// help function through `install_help`.
void AttachTableTree(const TreeTable& table, cli::Command& root,
                     void (*install_help)(cli::Command&));

/// The top-level groups that a command line under the top-level command `name` needs
/// built live: `name` and every group in which an original of an alias below it sits
/// (closed over those); empty when the table has no such command.
std::vector<std::string_view> TableGroupsFor(const TreeTable& table, std::string_view name);

/// Whether a table command's step is a stand-in for what only the live tree has: its run
/// or argument check, a computed completion, a flag value the table cannot read.
bool IsTableStandIn(const cli::RunFunc& fn);
bool IsTableStandIn(const cli::PositionalArgs& fn);
bool IsTableStandIn(const cli::CompletionFunc& fn);
bool IsTableStandIn(const cli::flags::Value& value);

/// The error a stand-in's step returns.
struct TableFallback : ErrorKind {};

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TREE_TABLE_H_
