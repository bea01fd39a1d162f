// Text lined up at its tabs (elastic tabstops), for the readable views that are written as
// labels and values rather than drawn as a grid (table.h):
//
//   TabAligner w(out);
//   w << "  ID:\tjob-1\n" << "  Resource Version:\t3\n";
//   (void)w.Flush();
//   //   ID:                job-1
//   //   Resource Version:  3
//
// A cell is the text before a tab; the text after a line's last tab is no cell and is
// written as it is. Cells in the same column of consecutive lines form a block as wide as
// its widest cell plus the padding; a line with fewer cells ends the blocks of the columns
// it lacks, so each section of a view aligns on its own. Widths are terminal columns by
// `measure` (DisplayWidth unless set: a caller whose cells hold colours passes a measure
// that gives them none). With an `escape` byte, the text between two of them counts by its
// characters whatever the measure and the bytes themselves are dropped: a layout that
// pads its coloured labels by their sequences keeps doing so.
#ifndef QUORIX_CLI_OUTPUT_TABLEWRITER_TAB_ALIGNER_H_
#define QUORIX_CLI_OUTPUT_TABLEWRITER_TAB_ALIGNER_H_

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::io::tablewriter {

struct TabAlignerOptions {
  /// The narrowest a column is, padding included.
  size_t min_width = 0;
  /// Fill characters added after a column's widest cell.
  size_t padding = 2;
  char fill = ' ';
  /// The columns a cell takes; DisplayWidth when null.
  size_t (*measure)(std::string_view) = nullptr;
  /// Brackets text that counts by its characters; dropped from the output.
  std::optional<char> escape = std::nullopt;
};

/// See the file comment. Text is kept until Flush, which writes it aligned.
class TabAligner {
 public:
  explicit TabAligner(std::ostream& out, TabAlignerOptions options = {})
      : out_(&out), options_(options) {}

  /// Adds text; lines end at "\n", cells at "\t".
  void Write(std::string_view text) { pending_ += text; }
  TabAligner& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }

  /// Writes what was added since the last flush, aligned (an unfinished last line too); an
  /// internal error when the output fails.
  Status Flush();

 private:
  std::ostream* out_;
  TabAlignerOptions options_;
  std::string pending_;
};

/// `text` aligned as a TabAligner writes it.
std::string AlignTabs(std::string_view text, const TabAlignerOptions& options = {});

}  // namespace quorix::cli::io::tablewriter

#endif  // QUORIX_CLI_OUTPUT_TABLEWRITER_TAB_ALIGNER_H_
