// Which tree answers a help or completion line: decided once, from the line's walk on a
// tree made from the command table (tree_table.h), before anything of the line runs.
//
// A table command holds stand-ins for what only the live tree has (IsTableStandIn): its
// run and argument check, a computed completion, a flag value the table cannot read. A
// line the table answers reaches none of them, so the run on the table tree is the run;
// any other line goes to the live tree, whole, and is run there once. The decision reads
// the walk (ResolveRun, execute.h) and the flag rule (FlagScope) the run reads, nothing
// parsed and nothing run. Where it cannot tell from the words whether a stand-in would be
// reached, it answers "the live tree", whose answer is the same at a higher cost.
//
//   cli::ResolvedLine line = ResolveRun(table_root, args);
//   if (!TableAnswers(line)) line = ResolveRun(live_root, args);
#ifndef QUORIX_MAIN_STORED_TABLE_ANSWER_H_
#define QUORIX_MAIN_STORED_TABLE_ANSWER_H_

#include "cli/core/execute.h"
#include "cli/core/resolved_line.h"

namespace quorix::entry {

/// Whether the table tree the walk `line` went through answers the line without reaching
/// a stand-in; see the file comment.
bool TableAnswers(const cli::ResolvedLine& line);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TABLE_ANSWER_H_
