// The command table's data as the generated source defines it (main/stored/tree_table.h reads
// it). Kept apart and small: the generated file includes only this, so its compile is the
// data alone.
#ifndef QUORIX_MAIN_STORED_TREE_TABLE_DATA_H_
#define QUORIX_MAIN_STORED_TREE_TABLE_DATA_H_

#include <cstddef>

namespace quorix::entry {

/// The stored tree: a blob of texts and a stream of records (numbers as LEB128, texts
/// as offset and length into the blob). An empty table (no records) holds no tree.
struct TreeTable {
  const char* blob = nullptr;
  size_t blob_size = 0;
  const char* records = nullptr;
  size_t record_size = 0;

  bool empty() const { return record_size == 0; }
};

/// The table of the program's own tree, in the source that quorix_tree_table_gen writes
/// at build time; only the quorix program links it.
const TreeTable& ProgramTreeTable();

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TREE_TABLE_DATA_H_
