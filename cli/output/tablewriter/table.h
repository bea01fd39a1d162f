// Table: rows of text cells drawn as a grid in one of the styles of style.h.
//
//   Table t(DefaultStyle());
//   t.AppendHeader({"metadata.id", "metadata.name"});
//   t.AppendRow({"disk-1", "data"});
//   std::string text = t.Render();
//   // ┌─────────────┬───────────────┐
//   // │ METADATA.ID │ METADATA.NAME │
//   // ├─────────────┼───────────────┤
//   // │ disk-1      │ data          │
//   // └─────────────┴───────────────┘
//
// Every cell is padded with one blank on each side; header cells are written in upper
// case. Widths are terminal columns (base/display_width.h), so CJK text and emoji line up
// with the borders too. A cell with line breaks takes several lines of its row. A header
// row may merge its equal adjacent cells into one (a title across the table). A table
// without columns renders as nothing; any other table ends with a line break. Options let
// a caller whose cells hold colours measure them its own way and drop the blanks that end
// each line, and fit the table to a line: a wider table narrows its widest column, one
// column at a time, down to no column's longest word, and wraps the cells at spaces.
//
// A table keeps its cells' text packed in blocks, each row after its cells' lengths, and
// the widths of its columns so far, so that one of a million rows holds little more than
// its cells, and WriteTo draws it to a stream in pieces.
#ifndef QUORIX_CLI_OUTPUT_TABLEWRITER_TABLE_H_
#define QUORIX_CLI_OUTPUT_TABLEWRITER_TABLE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/mapped_block.h"
#include "base/term/sgr.h"
#include "cli/output/tablewriter/style.h"

namespace quorix::cli::io::tablewriter {

/// Where a cell's text sits in its column.
enum class Align { kLeft, kCenter, kRight };

struct TableOptions {
  /// The columns a cell's line takes; DisplayWidth when null.
  size_t (*measure)(std::string_view) = nullptr;
  /// Drops the blanks at the end of every line.
  bool trim_right = false;
  /// Header cells in upper case.
  bool upper_header = true;
  /// Per column; those not given are aligned left. Merged cells are centred.
  std::vector<Align> align = {};
  /// Per column, the least width.
  std::vector<size_t> min_widths = {};
  /// The columns the table should fit in (see the file comment); 0 or less: no limit.
  /// Cells are wrapped by base/text_wrap.h, words measured by `measure`.
  int fit_width = 0;
  /// The style of each vertical line and each horizontal one.
  quorix::term::Style line_style = {};
};

/// A table being built; see the file comment.
class Table {
 public:
  explicit Table(const Style& style, TableOptions options = {})
      : style_(&style), options_(options) {}

  /// Adds a header row; with `merge`, equal adjacent cells show as one.
  void AppendHeader(std::vector<std::string> cells, bool merge = false);
  /// Adds a data row.
  void AppendRow(const std::vector<std::string>& cells);

  /// The drawn table.
  std::string Render() const;
  /// Appends the drawn table to `out`.
  void RenderTo(std::string& out) const;
  /// Writes the drawn table to `out` in pieces of about 64 KiB; whether the stream stayed
  /// good.
  bool WriteTo(std::ostream& out) const;

 private:
  struct Row {
    std::vector<std::string_view> cells;
    bool header;
    bool merge;
  };
  // A run of merged cells [first, last] of one row.
  struct Span {
    size_t first;
    size_t last;
  };

  void Append(const std::vector<std::string>& cells, bool header, bool merge);
  // Calls `each` with every row in order.
  template <typename Each>
  void ForEachRow(Each each) const;
  size_t WidestLine(std::string_view cell) const;
  std::vector<size_t> Widths() const;
  // `widths` narrowed to fit options_.fit_width.
  std::vector<size_t> Fitted(std::vector<size_t> widths) const;
  // Draws the table, handing `flush` the text so far whenever it passes `piece` bytes.
  template <typename Flush>
  void Draw(std::string& out, size_t piece, Flush flush) const;

  std::vector<Span> Spans(const Row& row, size_t columns) const;
  void RenderRow(std::string& out, const Row& row, const std::vector<size_t>& widths,
                 size_t index_in_body) const;
  void RenderLine(std::string& out, const std::vector<size_t>& widths, const Row* above,
                  const Row* below) const;

  size_t Width(std::string_view line) const;
  void Vertical(std::string& out) const;

  const Style* style_;
  TableOptions options_;
  // The rows one after the other, each within one block: a byte of its kind (header,
  // merge), its number of cells and their lengths (base/varint.h), then their text. A row so
  // costs its cells and a few bytes, where an index of rows and of cell lengths beside the
  // text would cost some 50 bytes a row more, and twice that while the index grows.
  struct Block {
    MappedBlock memory;  // base/mapped_block.h: pages of their own, not the heap's
    size_t size;
  };
  std::vector<Block> blocks_;
  bool has_merge_ = false;
  // The widest line of each column among the cells of rows that merge nothing.
  std::vector<size_t> widths_;
  size_t columns_ = 0;
};

}  // namespace quorix::cli::io::tablewriter

#endif  // QUORIX_CLI_OUTPUT_TABLEWRITER_TABLE_H_
