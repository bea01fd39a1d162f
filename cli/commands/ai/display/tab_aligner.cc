#include "cli/commands/ai/display/tab_aligner.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/error.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::ai {
namespace {

struct Line {
  std::vector<std::string_view> cells;  // the tab-terminated cells
  std::string_view rest;                // after the last tab
  bool newline = false;
  std::vector<size_t> widths;  // per cell, its column's width
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    Line line;
    line.newline = end != std::string_view::npos;
    if (!line.newline) end = text.size();
    std::string_view rest = text.substr(start, end - start);
    for (size_t tab = rest.find('\t'); tab != std::string_view::npos; tab = rest.find('\t')) {
      line.cells.push_back(rest.substr(0, tab));
      rest.remove_prefix(tab + 1);
    }
    line.rest = rest;
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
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
      width = std::max(width, term::VisibleLength(lines[i].cells[column]) + options.padding);
    }
    for (size_t j = begin; j < i; ++j) lines[j].widths.push_back(width);
    AssignWidths(lines, begin, i, column + 1, options);
  }
}

}  // namespace

std::string AlignTabs(std::string_view text, const TabAlignerOptions& options) {
  std::vector<Line> lines = SplitLines(text);
  AssignWidths(lines, 0, lines.size(), 0, options);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const Line& line : lines) {
    for (size_t c = 0; c < line.cells.size(); ++c) {
      out += line.cells[c];
      const size_t shown = term::VisibleLength(line.cells[c]);
      if (line.widths[c] > shown) out.append(line.widths[c] - shown, options.fill);
    }
    out += line.rest;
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
    return std::unexpected(Error::Of(errors::InternalError{}, "write output: write failed"));
  }
  return {};
}

}  // namespace quorix::cli::ai
