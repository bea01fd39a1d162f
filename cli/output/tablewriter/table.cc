#include "cli/output/tablewriter/table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>

#include "base/display_width.h"
#include "base/lines.h"
#include "base/term/paint.h"
#include "base/text_wrap.h"
#include "base/varint.h"

namespace quorix::cli::io::tablewriter {
namespace {

// A cell's lines: every piece between its newlines, an empty one too.
std::vector<std::string_view> CellLines(std::string_view text) {
  return SplitLines(text).ToVector();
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

namespace {

constexpr size_t kFirstBlock = 4 << 10;
constexpr size_t kBlock = 1 << 20;
constexpr size_t kPiece = 64 << 10;
constexpr char kHeaderRow = 1;
constexpr char kMergeRow = 2;

}  // namespace

void Table::AppendHeader(std::vector<std::string> cells, bool merge) {
  if (options_.upper_header) {
    for (std::string& cell : cells) cell = Upper(cell);
  }
  Append(cells, true, merge);
}

void Table::AppendRow(const std::vector<std::string>& cells) { Append(cells, false, false); }

size_t Table::WidestLine(std::string_view cell) const {
  size_t widest = 0;
  for (std::string_view line : SplitLines(cell)) widest = std::max(widest, Width(line));
  return widest;
}

void Table::Append(const std::vector<std::string>& cells, bool header, bool merge) {
  size_t length = 1 + VarintSize(cells.size());
  for (const std::string& cell : cells) length += VarintSize(cell.size()) + cell.size();
  // A row stays within one block; blocks start small and double up to 1 MiB, and a row
  // longer than that has one of its own.
  if (blocks_.empty() || blocks_.back().memory.size() - blocks_.back().size < length) {
    const size_t next =
        blocks_.empty() ? kFirstBlock : std::min(blocks_.back().memory.size() * 2, kBlock);
    blocks_.push_back(Block{MappedBlock(std::max(length, next)), 0});
  }
  Block& block = blocks_.back();
  char* at = block.memory.data() + block.size;
  *at++ = static_cast<char>((header ? kHeaderRow : 0) | (merge ? kMergeRow : 0));
  at += PutVarint(cells.size(), at);
  for (const std::string& cell : cells) at += PutVarint(cell.size(), at);
  for (const std::string& cell : cells) {
    std::memcpy(at, cell.data(), cell.size());
    at += cell.size();
  }
  block.size += length;
  has_merge_ = has_merge_ || merge;
  columns_ = std::max(columns_, cells.size());
  if (widths_.size() < columns_) widths_.resize(columns_, 0);
  // A merging row's widths wait for the others (Widths): its merged cells widen the last
  // column they cover only by what the others leave short.
  if (merge) return;
  for (size_t i = 0; i < cells.size(); ++i) widths_[i] = std::max(widths_[i], WidestLine(cells[i]));
}

template <typename Each>
void Table::ForEachRow(Each each) const {
  Row row;
  std::vector<size_t> sizes;
  for (const Block& block : blocks_) {
    const std::string_view text(block.memory.data(), block.size);
    size_t at = 0;
    while (at < text.size()) {
      const char kind = text[at++];
      row.header = (kind & kHeaderRow) != 0;
      row.merge = (kind & kMergeRow) != 0;
      sizes.resize(TakeVarint(text.data(), at));
      for (size_t& size : sizes) size = TakeVarint(text.data(), at);
      row.cells.clear();
      for (size_t size : sizes) {
        row.cells.push_back(text.substr(at, size));
        at += size;
      }
      each(row);
    }
  }
}

std::vector<Table::Span> Table::Spans(const Row& row, size_t columns) const {
  std::vector<Span> spans;
  const auto cell = [&](size_t i) -> std::string_view {
    return i < row.cells.size() ? row.cells[i] : std::string_view();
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

// Column widths from the cells that stand alone, then widened where a merged cell needs
// more room than the columns it covers (the excess goes to its last column).
std::vector<size_t> Table::Widths() const {
  const size_t columns = columns_;
  const size_t separator = style_->lines ? 1 : 0;
  std::vector<size_t> widths = widths_;
  // Only header rows merge: a table without one is not read again here.
  if (has_merge_) {
    ForEachRow([&](const Row& row) {
      if (!row.merge) return;
      for (const Span& span : Spans(row, columns)) {
        if (span.first != span.last || span.first >= row.cells.size()) continue;
        widths[span.first] = std::max(widths[span.first], WidestLine(row.cells[span.first]));
      }
    });
  }
  for (size_t i = 0; i < columns && i < options_.min_widths.size(); ++i) {
    widths[i] = std::max(widths[i], options_.min_widths[i]);
  }
  if (has_merge_) {
    ForEachRow([&](const Row& row) {
      if (!row.merge) return;
      for (const Span& span : Spans(row, columns)) {
        if (span.first == span.last || span.first >= row.cells.size()) continue;
        size_t room = 0;
        for (size_t i = span.first; i <= span.last; ++i) room += widths[i] + 2;
        room += (span.last - span.first) * separator;
        room -= 2;
        const size_t need = WidestLine(row.cells[span.first]);
        if (need > room) widths[span.last] += need - room;
      }
    });
  }
  return widths;
}

std::vector<size_t> Table::Fitted(std::vector<size_t> widths) const {
  const size_t columns = widths.size();
  if (options_.fit_width <= 0 || columns == 0) return widths;
  // What the lines and blanks between and around the cells take.
  const size_t chrome = !style_->lines  ? 2 * columns
                        : style_->frame ? 3 * columns + 1
                                        : 3 * (columns - 1);
  const size_t width = static_cast<size_t>(options_.fit_width);
  const size_t room = width > chrome ? width - chrome : 0;
  if (std::accumulate(widths.begin(), widths.end(), size_t{0}) <= room) return widths;
  std::vector<size_t> least(columns, 0);
  ForEachRow([&](const Row& row) {
    for (size_t c = 0; c < columns && c < row.cells.size(); ++c) {
      for (std::string_view line : SplitLines(row.cells[c])) {
        size_t start = 0;
        while (start <= line.size()) {
          size_t end = line.find(' ', start);
          if (end == std::string_view::npos) end = line.size();
          least[c] = std::max(least[c], Width(line.substr(start, end - start)));
          start = end + 1;
        }
      }
    }
  });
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

std::string Table::Render() const {
  std::string out;
  RenderTo(out);
  return out;
}

void Table::RenderTo(std::string& out) const {
  Draw(out, SIZE_MAX, [](std::string&) {});
}

bool Table::WriteTo(std::ostream& out) const {
  std::string text;
  const auto flush = [&out](std::string& piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    piece.clear();
  };
  Draw(text, kPiece, flush);
  flush(text);
  return static_cast<bool>(out);
}

template <typename Flush>
void Table::Draw(std::string& out, size_t piece, Flush flush) const {
  if (columns_ == 0) return;
  const std::vector<size_t> widths = Fitted(Widths());
  std::optional<Row> previous;
  size_t body_index = 0;
  ForEachRow([&](const Row& row) {
    if (style_->lines) {
      // The top border, and one line under the header rows (and under a merged title).
      if (!previous) {
        if (style_->frame) RenderLine(out, widths, nullptr, &row);
      } else if (previous->header && (!row.header || previous->merge)) {
        RenderLine(out, widths, &*previous, &row);
      }
    }
    RenderRow(out, row, widths, row.header ? 0 : body_index++);
    previous = row;
    if (out.size() >= piece) flush(out);
  });
  // The bottom border; without a frame, the line under header rows that end the table,
  // joined as if a row followed.
  if (style_->lines && style_->frame) {
    RenderLine(out, widths, &*previous, nullptr);
  } else if (style_->lines && previous->header) {
    RenderLine(out, widths, &*previous, &*previous);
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
  std::string_view left =
      above == nullptr ? box.top_left : (below == nullptr ? box.bottom_left : box.mid_left);
  std::string_view right =
      above == nullptr ? box.top_right : (below == nullptr ? box.bottom_right : box.mid_right);
  quorix::term::AppendStyleStart(out, true, options_.line_style);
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
  quorix::term::AppendStyleEnd(out, true, options_.line_style);
  out.push_back('\n');
}

void Table::Vertical(std::string& out) const {
  quorix::term::AppendPainted(out, true, style_->box.vertical, options_.line_style);
}

void Table::RenderRow(std::string& out, const Row& row, const std::vector<size_t>& widths,
                      size_t index_in_body) const {
  const size_t columns = widths.size();
  const size_t separator = style_->lines ? 1 : 0;
  const std::vector<Span> spans = Spans(row, columns);
  std::vector<std::vector<std::string_view>> lines;
  // The wrapped lines of a table that fits a line, per span; sized once, so that the
  // views into them stay put.
  std::vector<std::vector<std::string>> wrapped;
  if (options_.fit_width > 0) wrapped.resize(spans.size());
  size_t height = 1;
  for (size_t s = 0; s < spans.size(); ++s) {
    const Span& span = spans[s];
    lines.push_back(span.first < row.cells.size() ? CellLines(row.cells[span.first])
                                                  : std::vector<std::string_view>{""});
    if (options_.fit_width > 0 && span.first == span.last) {
      for (std::string_view line : lines.back()) {
        for (std::string& piece : WrapAtSpaces(line, static_cast<int>(widths[span.first]))) {
          wrapped[s].push_back(std::move(piece));
        }
      }
      lines.back().assign(wrapped[s].begin(), wrapped[s].end());
    }
    height = std::max(height, lines.back().size());
  }
  // A coloured style's cells are painted whatever the stream: the user chose it.
  const quorix::term::Style& color =
      row.header ? style_->header_color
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
      const Align align = span.first != span.last              ? Align::kCenter
                          : span.first < options_.align.size() ? options_.align[span.first]
                                                               : Align::kLeft;
      const size_t before = align == Align::kCenter  ? (width - used) / 2
                            : align == Align::kRight ? width - used
                                                     : 0;
      const size_t after = width - used - before;
      const bool first = s == 0;
      const bool last = s + 1 == spans.size();
      quorix::term::AppendStyleStart(out, true, color);
      if (frame || !style_->lines || !first) out.push_back(' ');
      out.append(before, ' ');
      out.append(text);
      out.append(after, ' ');
      if (frame || !style_->lines || !last) out.push_back(' ');
      quorix::term::AppendStyleEnd(out, true, color);
      if (style_->lines && (frame || !last)) Vertical(out);
    }
    if (options_.trim_right) {
      while (out.size() > line_start && out.back() == ' ') out.pop_back();
    }
    out.push_back('\n');
  }
}

}  // namespace quorix::cli::io::tablewriter
