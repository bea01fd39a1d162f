#include "base/display_width.h"

#include <algorithm>
#include <iterator>

#include "base/utf8.h"

namespace quorix {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "base/display_width_tables.inc"

bool InRanges(const CodeRange* begin, const CodeRange* end, char32_t code) {
  const CodeRange* it =
      std::lower_bound(begin, end, code, [](const CodeRange& r, char32_t c) { return r.last < c; });
  return it != end && it->first <= code;
}

constexpr char32_t kVariationSelector16 = 0xFE0F;

// Whether VS16 after `code` asks for an emoji form: the keycap bases and the symbol
// blocks where every emoji with a text form lies.
bool HasEmojiForm(char32_t code) {
  return code == '#' || code == '*' || (code >= '0' && code <= '9') || code == 0xA9 ||
         code == 0xAE || (code >= 0x203C && code <= 0x3299) || (code >= 0x1F000 && code <= 0x1FAFF);
}

}  // namespace

int CodePointWidth(char32_t code) {
  if (code < 0x7F) return code >= 0x20 ? 1 : 0;
  if (code < 0xA0) return 0;
  if (InRanges(std::begin(kZeroWidth), std::end(kZeroWidth), code)) return 0;
  if (InRanges(std::begin(kWide), std::end(kWide), code)) return 2;
  return 1;
}

DisplayCell NextDisplayCell(std::string_view text, size_t pos) {
  const Utf8Char first = DecodeUtf8(text, pos);
  size_t size = first.size;
  size_t width = static_cast<size_t>(CodePointWidth(first.code));
  // Zero-width characters join the cell; a control starts a cell of its own.
  const bool base = width > 0;
  while (base && pos + size < text.size()) {
    const Utf8Char next = DecodeUtf8(text, pos + size);
    if (next.code < 0xA0 || CodePointWidth(next.code) != 0) break;
    if (next.code == kVariationSelector16 && width == 1 && HasEmojiForm(first.code)) width = 2;
    size += next.size;
  }
  return {size, width};
}

size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F &&
        (i + 1 == text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80)) {
      // Plain ASCII followed by ASCII: the common case, one column, no mark can follow.
      ++width;
      ++i;
      continue;
    }
    const DisplayCell cell = NextDisplayCell(text, i);
    width += cell.width;
    i += cell.size;
  }
  return width;
}

size_t EscapeSequenceSize(std::string_view text, size_t pos) {
  if (text[pos] != '\x1b' || pos + 1 >= text.size() || text[pos + 1] != '[') return 0;
  size_t i = pos + 2;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ++i;
    if (c >= 0x40 && c <= 0x7E) return i - pos;
  }
  return text.size() - pos;
}

size_t VisibleWidth(std::string_view text) {
  size_t n = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t esc = EscapeSequenceSize(text, i); esc > 0) {
      i += esc;
      continue;
    }
    const DisplayCell cell = NextDisplayCell(text, i);
    i += cell.size;
    n += cell.width;
  }
  return n;
}

std::string_view DisplayPrefix(std::string_view text, size_t columns) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const DisplayCell cell = NextDisplayCell(text, i);
    if (used + cell.width > columns) break;
    used += cell.width;
    i += cell.size;
  }
  return text.substr(0, i);
}

std::string_view DisplaySuffix(std::string_view text, size_t columns) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size() && used < columns) {
    const DisplayCell cell = NextDisplayCell(text, i);
    used += cell.width;
    i += cell.size;
  }
  return text.substr(i);
}

}  // namespace quorix
