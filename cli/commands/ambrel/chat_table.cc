#include "cli/commands/ambrel/chat_table.h"

#include <algorithm>
#include <numeric>

#include "cli/output/tablewriter/table.h"
#include "cli/terminal/interactive/term/utf8.h"
#include "cli/usage/text_wrap.h"

namespace quorix::cli::ambrel {
namespace {

using Cells = std::vector<std::vector<std::string>>;

size_t LongestWord(std::string_view text) {
  size_t longest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    longest = std::max(longest, CellWidth(text.substr(start, end - start)));
    start = end + 1;
  }
  return longest;
}

// The column widths: natural, then the widest narrowed one column at a time until the
// table fits, none below its longest word.
std::vector<size_t> Widths(const Cells& rows, size_t columns, int width) {
  std::vector<size_t> widths(columns, 0);
  std::vector<size_t> least(columns, 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < columns && c < row.size(); ++c) {
      widths[c] = std::max(widths[c], CellWidth(row[c]));
      least[c] = std::max(least[c], LongestWord(row[c]));
    }
  }
  if (width <= 0) return widths;
  const size_t gaps = 3 * (columns - 1);
  const size_t room = static_cast<size_t>(width) > gaps ? static_cast<size_t>(width) - gaps : 0;
  while (std::accumulate(widths.begin(), widths.end(), size_t{0}) > room) {
    size_t widest = columns;
    for (size_t c = 0; c < columns; ++c) {
      if (widths[c] > least[c] && (widest == columns || widths[c] > widths[widest])) widest = c;
    }
    if (widest == columns) break;
    --widths[widest];
  }
  return widths;
}

}  // namespace

size_t CellWidth(std::string_view text) { return term::VisibleLength(text); }

std::vector<std::string> LayoutTable(const Cells& rows, const std::vector<CellAlign>& align,
                                     const TableStyle& style) {
  const size_t columns = align.size();
  std::vector<std::string> out;
  if (columns == 0) return out;
  // The widths that fit the line are the table's least; the cells are wrapped to them.
  const std::vector<size_t> widths = Widths(rows, columns, style.width);
  io::tablewriter::Table table(io::tablewriter::RuledStyle(),
                               {.measure = &CellWidth,
                                .trim_right = true,
                                .upper_header = false,
                                .align = align,
                                .min_widths = widths,
                                .line_on = style.border_on,
                                .line_off = style.border_off});
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> cells(columns);
    for (size_t c = 0; c < columns && c < rows[r].size(); ++c) {
      const std::vector<std::string> pieces = usage::WrapAtSpaces(rows[r][c], static_cast<int>(widths[c]));
      for (size_t i = 0; i < pieces.size(); ++i) cells[c] += (i == 0 ? "" : "\n") + pieces[i];
    }
    if (r == 0) {
      table.AppendHeader(std::move(cells));
    } else {
      table.AppendRow(std::move(cells));
    }
  }
  const std::string text = table.Render();
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace quorix::cli::ambrel
