#include "cli/commands/ambrel/chat_table.h"

#include <algorithm>
#include <numeric>

#include "base/text.h"
#include "cli/terminal/interactive/term/utf8.h"
#include "cli/usage/text_wrap.h"

namespace quorix::cli::ambrel {
namespace {

using Cells = std::vector<std::vector<std::string>>;

constexpr std::string_view kColumnBar = "│";
constexpr std::string_view kRule = "─";
constexpr std::string_view kCross = "┼";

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

std::string Pad(const std::string& text, size_t width, CellAlign align) {
  const size_t used = CellWidth(text);
  const size_t gap = width > used ? width - used : 0;
  switch (align) {
    case CellAlign::kRight:
      return std::string(gap, ' ') + text;
    case CellAlign::kCenter:
      return std::string(gap / 2, ' ') + text + std::string(gap - gap / 2, ' ');
    case CellAlign::kLeft:
      break;
  }
  return text + std::string(gap, ' ');
}

std::string Border(std::string_view piece, const TableStyle& style) {
  return style.border_on + std::string(piece) + style.border_off;
}

std::string TrimRight(std::string line) {
  line.resize(TrimRightChars(line, " ").size());
  return line;
}

}  // namespace

size_t CellWidth(std::string_view text) { return term::VisibleLength(text); }

std::vector<std::string> LayoutTable(const Cells& rows, const std::vector<CellAlign>& align,
                                     const TableStyle& style) {
  const size_t columns = align.size();
  std::vector<std::string> out;
  if (columns == 0) return out;
  const std::vector<size_t> widths = Widths(rows, columns, style.width);
  const std::string bar = " " + Border(kColumnBar, style) + " ";
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::vector<std::string>> pieces(columns);
    size_t height = 1;
    for (size_t c = 0; c < columns; ++c) {
      const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
      pieces[c] = usage::WrapAtSpaces(cell, static_cast<int>(widths[c]));
      height = std::max(height, pieces[c].size());
    }
    for (size_t h = 0; h < height; ++h) {
      std::string line;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) line += bar;
        line += Pad(h < pieces[c].size() ? pieces[c][h] : std::string(), widths[c], align[c]);
      }
      out.push_back(TrimRight(std::move(line)));
    }
    if (r == 0) {
      std::string rule;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) rule += std::string(kRule) + std::string(kCross) + std::string(kRule);
        for (size_t i = 0; i < widths[c]; ++i) rule += kRule;
      }
      out.push_back(Border(rule, style));
    }
  }
  return out;
}

}  // namespace quorix::cli::ambrel
