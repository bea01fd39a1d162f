#include "cli/output/tablewriter/table.h"

#include <algorithm>
#include <string_view>

#include "base/display_width.h"

namespace quorix::cli::io::tablewriter {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void Repeat(std::string& out, std::string_view piece, size_t count) {
  for (size_t i = 0; i < count; ++i) out.append(piece);
}

}  // namespace

size_t Table::Width(std::string_view line) const {
  return options_.measure != nullptr ? options_.measure(line) : DisplayWidth(line);
}

void Table::AppendHeader(std::vector<std::string> cells, bool merge) {
  if (options_.upper_header) {
    for (std::string& cell : cells) cell = Upper(cell);
  }
  rows_.push_back(Row{std::move(cells), true, merge});
}

void Table::AppendRow(std::vector<std::string> cells) {
  rows_.push_back(Row{std::move(cells), false, false});
}

std::vector<Table::Span> Table::Spans(const Row& row, size_t columns) const {
  std::vector<Span> spans;
  static const std::string kEmpty;
  const auto cell = [&](size_t i) -> const std::string& {
    return i < row.cells.size() ? row.cells[i] : kEmpty;
  };
  for (size_t i = 0; i < columns; ++i) {
    if (row.merge && !spans.empty() && cell(spans.back().first) == cell(i)) {
      spans.back().last = i;
    } else {
      spans.push_back(Span{i, i});
    }
  }
  return spans;
}

std::string Table::Render() const {
  std::string out;
  RenderTo(out);
  return out;
}

void Table::RenderTo(std::string& out) const {
  size_t columns = 0;
  for (const Row& row : rows_) columns = std::max(columns, row.cells.size());
  if (columns == 0) return;

  // Column widths from the cells that stand alone, then widened where a merged cell needs
  // more room than the columns it covers (the excess goes to its last column).
  const size_t separator = style_->lines ? 1 : 0;
  std::vector<size_t> widths(columns, 0);
  for (const Row& row : rows_) {
    for (const Span& span : Spans(row, columns)) {
      if (span.first != span.last || span.first >= row.cells.size()) continue;
      for (std::string_view line : Lines(row.cells[span.first])) {
        widths[span.first] = std::max(widths[span.first], Width(line));
      }
    }
  }
  for (size_t i = 0; i < columns && i < options_.min_widths.size(); ++i) {
    widths[i] = std::max(widths[i], options_.min_widths[i]);
  }
  for (const Row& row : rows_) {
    for (const Span& span : Spans(row, columns)) {
      if (span.first == span.last || span.first >= row.cells.size()) continue;
      size_t room = 0;
      for (size_t i = span.first; i <= span.last; ++i) room += widths[i] + 2;
      room += (span.last - span.first) * separator;
      room -= 2;
      size_t need = 0;
      for (std::string_view line : Lines(row.cells[span.first])) need = std::max(need, Width(line));
      if (need > room) widths[span.last] += need - room;
    }
  }

  const Row* previous = nullptr;
  size_t body_index = 0;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const Row& row = rows_[r];
    if (style_->lines) {
      // The top border, and one line under the header rows (and under a merged title).
      if (previous == nullptr) {
        if (style_->frame) RenderLine(out, widths, nullptr, &row);
      } else if (previous->header && (!row.header || previous->merge)) {
        RenderLine(out, widths, previous, &row);
      }
    }
    RenderRow(out, row, widths, row.header ? 0 : body_index++);
    previous = &row;
  }
  // The bottom border; without a frame, the line under header rows that end the table,
  // joined as if a row followed.
  if (style_->lines && style_->frame) {
    RenderLine(out, widths, previous, nullptr);
  } else if (style_->lines && previous->header) {
    RenderLine(out, widths, previous, previous);
  }
}

void Table::RenderLine(std::string& out, const std::vector<size_t>& widths, const Row* above,
                       const Row* below) const {
  const BoxChars& box = style_->box;
  const size_t columns = widths.size();
  // A joint sits at a column boundary unless a merged cell spans it on both sides.
  const auto boundary_in = [&](const Row* row, size_t i) {
    if (row == nullptr) return false;
    for (const Span& span : Spans(*row, columns)) {
      if (span.first <= i && i + 1 <= span.last) return false;
    }
    return true;
  };
  std::string_view left = above == nullptr ? box.top_left : (below == nullptr ? box.bottom_left : box.mid_left);
  std::string_view right = above == nullptr ? box.top_right : (below == nullptr ? box.bottom_right : box.mid_right);
  out.append(options_.line_on);
  out.append(left);
  for (size_t i = 0; i < columns; ++i) {
    // Without a frame, the table's edges have no blank to draw under.
    const size_t edges = style_->frame ? 0 : (i == 0) + (i + 1 == columns);
    Repeat(out, box.horizontal, widths[i] + 2 - edges);
    if (i + 1 == columns) break;
    const bool up = boundary_in(above, i);
    const bool down = boundary_in(below, i);
    if (up && down) {
      out.append(box.mid_mid);
    } else if (down) {
      out.append(box.top_mid);
    } else if (up) {
      out.append(box.bottom_mid);
    } else {
      out.append(box.horizontal);
    }
  }
  out.append(right);
  out.append(options_.line_off);
  out.push_back('\n');
}

void Table::Vertical(std::string& out) const {
  out.append(options_.line_on);
  out.append(style_->box.vertical);
  out.append(options_.line_off);
}

void Table::RenderRow(std::string& out, const Row& row, const std::vector<size_t>& widths,
                      size_t index_in_body) const {
  const size_t columns = widths.size();
  const size_t separator = style_->lines ? 1 : 0;
  const std::vector<Span> spans = Spans(row, columns);
  std::vector<std::vector<std::string_view>> lines;
  size_t height = 1;
  for (const Span& span : spans) {
    lines.push_back(span.first < row.cells.size() ? Lines(row.cells[span.first])
                                                  : std::vector<std::string_view>{""});
    height = std::max(height, lines.back().size());
  }
  std::string_view color = row.header ? style_->header_color
                                      : (index_in_body % 2 == 0 ? style_->row_color : style_->alt_row_color);
  for (size_t l = 0; l < height; ++l) {
    const size_t line_start = out.size();
    const bool frame = style_->lines && style_->frame;
    if (frame) Vertical(out);
    for (size_t s = 0; s < spans.size(); ++s) {
      const Span& span = spans[s];
      size_t width = 0;
      for (size_t i = span.first; i <= span.last; ++i) width += widths[i];
      width += (span.last - span.first) * (2 + separator);
      const std::string_view text = l < lines[s].size() ? lines[s][l] : std::string_view();
      const size_t used = Width(text);
      // Merged cells (titles) are centred; all others are aligned as asked.
      const Align align = span.first != span.last ? Align::kCenter
                          : span.first < options_.align.size() ? options_.align[span.first]
                                                               : Align::kLeft;
      const size_t before = align == Align::kCenter  ? (width - used) / 2
                            : align == Align::kRight ? width - used
                                                     : 0;
      const size_t after = width - used - before;
      const bool first = s == 0;
      const bool last = s + 1 == spans.size();
      if (!color.empty()) {
        out += "\x1b[";
        out.append(color);
        out.push_back('m');
      }
      if (frame || !style_->lines || !first) out.push_back(' ');
      out.append(before, ' ');
      out.append(text);
      out.append(after, ' ');
      if (frame || !style_->lines || !last) out.push_back(' ');
      if (!color.empty()) out += "\x1b[0m";
      if (style_->lines && (frame || !last)) Vertical(out);
    }
    if (options_.trim_right) {
      while (out.size() > line_start && out.back() == ' ') out.pop_back();
    }
    out.push_back('\n');
  }
}

}  // namespace quorix::cli::io::tablewriter
