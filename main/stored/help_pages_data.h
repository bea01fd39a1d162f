// The stored help pages' data as the generated source defines it (main/stored/help_pages.h reads
// it). Kept apart and small, like the command table's: the generated file includes only
// this.
#ifndef QUORIX_MAIN_STORED_HELP_PAGES_DATA_H_
#define QUORIX_MAIN_STORED_HELP_PAGES_DATA_H_

#include <cstddef>
#include <cstdint>

namespace quorix::entry {

/// Plain help pages rendered at build time, found by the path typed: a blob of the pages'
/// paths, distinct blocks and edits' texts, a stream of records in the record stream's
/// form (a command's own page: its path, its count of blocks and the blocks; a page
/// through aliases: its path, 0, the own page's record and its edits, each as the bytes
/// kept, the bytes dropped and the text inserted), and an open-addressing index over the
/// paths.
struct HelpPages {
  /// The help width the pages were rendered at.
  int width = 0;
  const char* blob = nullptr;
  size_t blob_size = 0;
  const char* records = nullptr;
  size_t record_size = 0;
  /// 1 + the offset of a page's record, or 0 for a free slot; a power of two of them.
  const uint32_t* slots = nullptr;
  size_t slot_count = 0;

  bool empty() const { return slot_count == 0; }
};

/// No pages: every help is rendered.
inline constexpr HelpPages kNoHelpPages{};

/// The pages of the program's own tree, in the source that quorix_tree_table_gen writes
/// at build time; only the quorix program links it.
const HelpPages& ProgramHelpPages();

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_HELP_PAGES_DATA_H_
