// The layout of a Markdown table in an answer: columns as wide as their widest cell,
// separated by " │ ", the header row underlined with "─" and "┼" (the shared table's
// ruled style). A table wider than the line narrows its widest columns and wraps their
// cells at spaces, down to each column's longest word: the fitting is the answers' own.
//
//   Name │ Size
//   ─────┼─────
//   logs │   10
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_TABLE_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_TABLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/tablewriter/table.h"

namespace quorix::cli::ambrel {

using CellAlign = io::tablewriter::Align;

struct TableStyle {
  /// Columns the table should fit in; 0 or less: no limit.
  int width = 0;
  /// Written around each border piece ("│", the header rule); plain when both are empty.
  std::string border_on = {};
  std::string border_off = {};
};

/// The terminal columns `text` takes in a cell (wide characters two, combining marks
/// none), escape sequences not counted.
size_t CellWidth(std::string_view text);

/// The lines of a table whose first row is the header. `rows` hold the cells' text (styles
/// included), a row with fewer cells than `align` is filled with empty ones; `align`
/// gives the columns.
std::vector<std::string> LayoutTable(const std::vector<std::vector<std::string>>& rows,
                                     const std::vector<CellAlign>& align, const TableStyle& style);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_TABLE_H_
