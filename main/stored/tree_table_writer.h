// The build-time writer of the command table (tree_table.h): quorix_tree_table_gen builds
// the live tree with its passes, runs every command's flags builders and writes the
// table as a C++ source file that the quorix program links. Only that generator and the
// table's tests link the writer; the program holds the reader alone.
#ifndef QUORIX_MAIN_STORED_TREE_TABLE_WRITER_H_
#define QUORIX_MAIN_STORED_TREE_TABLE_WRITER_H_

#include <string>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::entry {

/// The C++ source of the table of `root`'s finished tree, defining
/// ProgramTreeTable(). Every command's
/// flags are built. Fails for what the table cannot hold (a flag-name normaliser that
/// maps names its aliases annotation does not list).
Result<std::string> WriteTreeTableSource(cli::Command& root);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TREE_TABLE_WRITER_H_
