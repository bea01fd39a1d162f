// A writer that lines text up at its tabs, for the readable views and tables of the AI
// commands:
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
// it lacks, so each section of a view aligns on its own. Widths are the columns a terminal
// shows (term::VisibleLength): colour escape sequences take none and wide characters two,
// so coloured cells line up with plain ones.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_TAB_ALIGNER_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_TAB_ALIGNER_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

struct TabAlignerOptions {
  /// The narrowest a column is, padding included.
  size_t min_width = 0;
  /// Fill characters added after a column's widest cell.
  size_t padding = 2;
  char fill = ' ';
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

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_TAB_ALIGNER_H_
