#include "base/text_wrap.h"

#include <optional>
#include <utility>

#include "base/display_width.h"

namespace quorix {
namespace {

// The columns of a text made only of printable ASCII, no-break spaces (both a column
// each: no mark can join them) and whole "ESC [" sequences without a blank (none); none
// for any other text, which the terminal's rules measure. Such a text cut at its spaces
// measures as the sum of its pieces, so a piece's width can be kept as it grows.
std::optional<size_t> SimpleWidth(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      ++width;
      ++i;
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0xa0) {
      ++width;
      i += 2;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && (text[i] < 0x40 || text[i] > 0x7e)) {
        if (text[i] == ' ' || static_cast<unsigned char>(text[i]) >= 0x80) return std::nullopt;
        ++i;
      }
      if (i == text.size()) return std::nullopt;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return width;
}

size_t ShownWidth(std::string_view text) {
  const std::optional<size_t> simple = SimpleWidth(text);
  return simple ? *simple : VisibleWidth(text);
}

// Calls `piece(text)` for each piece of the wrapped line, in order.
template <typename PieceFn>
void Wrap(std::string_view line, int width, PieceFn&& piece) {
  const std::optional<size_t> simple = SimpleWidth(line);
  const size_t limit = static_cast<size_t>(width);
  if (width <= 0 || (simple ? *simple : VisibleWidth(line)) <= limit) {
    piece(line);
    return;
  }
  // The piece being filled is line[from, to): the words and the single spaces between
  // them, `columns` wide in a simple line. Empty words (runs of spaces) add nothing to
  // an empty piece.
  size_t from = 0;
  size_t to = 0;
  size_t columns = 0;
  bool empty = true;
  size_t start = 0;
  while (true) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    const size_t word_columns = ShownWidth(word);
    if (!empty) {
      // Otherwise the piece is measured whole, as a terminal shows it.
      const size_t current = simple ? columns : ShownWidth(line.substr(from, to - from));
      if (current + 1 + word_columns > limit) {
        piece(line.substr(from, to - from));
        empty = true;
      } else {
        columns += 1 + word_columns;
      }
    }
    if (empty) {
      from = start;
      columns = word_columns;
      empty = word.empty();
    }
    to = end;
    if (end == line.size()) break;
    start = end + 1;
  }
  piece(line.substr(from, to - from));
}

// The bytes and the columns of `line`'s leading spaces and no-break spaces.
std::pair<size_t, size_t> Indentation(std::string_view line) {
  size_t bytes = 0;
  size_t columns = 0;
  while (bytes < line.size()) {
    if (line[bytes] == ' ') {
      ++bytes;
    } else if (line.substr(bytes, 2) == "\u00a0") {
      bytes += 2;
    } else {
      break;
    }
    ++columns;
  }
  return {bytes, columns};
}

}  // namespace

std::vector<std::string> WrapAtSpaces(std::string_view line, int width) {
  std::vector<std::string> out;
  Wrap(line, width, [&](std::string_view piece) { out.emplace_back(piece); });
  return out;
}

void AppendWrappedAtSpaces(std::string& out, std::string_view line, int width) {
  bool first = true;
  Wrap(line, width, [&](std::string_view piece) {
    if (!first) out += '\n';
    out.append(piece);
    first = false;
  });
}

void AppendIndentedWrappedAtSpaces(std::string& out, std::string_view line, int width) {
  const auto [bytes, columns] = Indentation(line);
  if (width <= 0 || bytes == 0 || bytes == line.size() ||
      ShownWidth(line) <= static_cast<size_t>(width)) {
    AppendWrappedAtSpaces(out, line, width);
    return;
  }
  const std::string_view indent = line.substr(0, bytes);
  const int rest = static_cast<int>(columns) < width ? width - static_cast<int>(columns) : 1;
  bool first = true;
  Wrap(line.substr(bytes), rest, [&](std::string_view piece) {
    if (!first) out += '\n';
    out.append(indent);
    out.append(piece);
    first = false;
  });
}

}  // namespace quorix
