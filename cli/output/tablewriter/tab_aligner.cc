#include "cli/output/tablewriter/tab_aligner.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/display_width.h"
#include "base/error.h"
#include "base/lines.h"
#include "base/utf8.h"
#include "cli/core/output_failure.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::io::tablewriter {
namespace {

struct Line {
  std::vector<std::string_view> cells;  // the tab-terminated cells
  std::string_view rest;                // after the last tab
  bool newline = false;
  std::vector<size_t> widths;  // per cell, its column's width
};

std::vector<Line> SplitCells(std::string_view text) {
  std::vector<Line> lines;
  const LineRange all = Lines(text);
  for (auto it = all.begin(); it != all.end(); ++it) {
    Line line;
    line.newline = it.ended();
    std::string_view rest = *it;
    for (size_t tab = rest.find('\t'); tab != std::string_view::npos; tab = rest.find('\t')) {
      line.cells.push_back(rest.substr(0, tab));
      rest.remove_prefix(tab + 1);
    }
    line.rest = rest;
    lines.push_back(std::move(line));
  }
  return lines;
}

size_t CellWidth(std::string_view cell, const TabAlignerOptions& options) {
  const auto measure = options.measure != nullptr ? options.measure : &DisplayWidth;
  if (!options.escape) return measure(cell);
  size_t n = 0;
  bool escaped = false;
  while (true) {
    const size_t at = cell.find(*options.escape);
    const std::string_view part = cell.substr(0, at);
    n += escaped ? Utf8Count(part) : measure(part);
    if (at == std::string_view::npos) return n;
    cell.remove_prefix(at + 1);
    escaped = !escaped;
  }
}

void Append(std::string& out, std::string_view text, const TabAlignerOptions& options) {
  if (!options.escape) {
    out += text;
    return;
  }
  for (char c : text) {
    if (c != *options.escape) out += c;
  }
}

// Gives column `column` of lines [first, last) its widths: each run of consecutive lines
// that have a cell there is one block, and the next column is aligned within it.
void AssignWidths(std::vector<Line>& lines, size_t first, size_t last, size_t column,
                  const TabAlignerOptions& options) {
  size_t i = first;
  while (i < last) {
    if (lines[i].cells.size() <= column) {
      ++i;
      continue;
    }
    const size_t begin = i;
    size_t width = options.min_width;
    for (; i < last && lines[i].cells.size() > column; ++i) {
      width = std::max(width, CellWidth(lines[i].cells[column], options) + options.padding);
    }
    for (size_t j = begin; j < i; ++j) lines[j].widths.push_back(width);
    AssignWidths(lines, begin, i, column + 1, options);
  }
}

}  // namespace

std::string AlignTabs(std::string_view text, const TabAlignerOptions& options) {
  std::vector<Line> lines = SplitCells(text);
  AssignWidths(lines, 0, lines.size(), 0, options);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const Line& line : lines) {
    for (size_t c = 0; c < line.cells.size(); ++c) {
      Append(out, line.cells[c], options);
      const size_t shown = CellWidth(line.cells[c], options);
      if (line.widths[c] > shown) out.append(line.widths[c] - shown, options.fill);
    }
    Append(out, line.rest, options);
    if (line.newline) out += '\n';
  }
  return out;
}

Status TabAligner::Flush() {
  const std::string text = AlignTabs(pending_, options_);
  pending_.clear();
  out_->clear();
  *out_ << text;
  out_->flush();
  if (!out_->good()) {
    out_->clear();
    return std::unexpected(errors::NewInternalError(OutputWriteFailure(*out_)));
  }
  return {};
}

}  // namespace quorix::cli::io::tablewriter
