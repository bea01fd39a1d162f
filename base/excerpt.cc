#include "base/excerpt.h"

#include "base/display_width.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quorix {
namespace {

// Pieces of the word past its excerpt shorter than this may stand in a message by chance
// ("in", "at").
constexpr size_t kShortestTellingPiece = 3;

// Characters that take no column (controls, marks) count too, so that a word of them
// cannot pass for a short one.
std::string_view CutLine(std::string_view word) {
  std::string_view line = word.substr(0, word.find_first_of("\r\n"));
  return Utf8Prefix(DisplayPrefix(line, kExcerptColumns), kExcerptColumns);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Whether `text` holds a piece of `word` that its excerpt leaves out: the rest of the first
// line or a later line, bare or as Quote writes it.
bool ShowsBeyondCut(std::string_view text, std::string_view word) {
  std::string_view rest = word.substr(CutLine(word).size());
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view piece = rest.substr(0, end);
    if (piece.size() >= kShortestTellingPiece) {
      const std::string quoted = Quote(piece);
      const std::string_view inner = std::string_view(quoted).substr(1, quoted.size() - 2);
      if (text.find(piece) != std::string_view::npos || text.find(inner) != std::string_view::npos)
        return true;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool ShowsWhole(std::string_view word) {
  return word.find_first_of("\r\n") == std::string_view::npos &&
         Utf8Count(word) <= kExcerptColumns && DisplayWidth(word) <= kExcerptColumns;
}

std::string Excerpt(std::string_view word) {
  if (ShowsWhole(word)) return std::string(word);
  return std::string(CutLine(word)) + std::string(kExcerptCut);
}

std::string QuotedExcerpt(std::string_view word) {
  if (ShowsWhole(word)) return Quote(word);
  return Quote(CutLine(word)) + std::string(kExcerptCut);
}

std::string QuotedName(std::string_view name) {
  if (name.find_first_of("\r\n") == std::string_view::npos) return Quote(name);
  return QuotedExcerpt(name);
}

std::string ExcerptWithin(std::string_view text, std::string_view word) {
  if (ShowsWhole(word)) return std::string(text);
  std::string out(text);
  // The quoted form first: it holds the bare one.
  const std::string quoted_excerpt = QuotedExcerpt(word);
  const std::string excerpt = Excerpt(word);
  ReplaceAll(out, Quote(word), quoted_excerpt);
  ReplaceAll(out, word, excerpt);
  // The excerpts just put in hold the start of the word, which may repeat a later piece of
  // it ("aaaa…"): only the text around them counts.
  std::string around = out;
  ReplaceAll(around, quoted_excerpt, "\n");
  ReplaceAll(around, excerpt, "\n");
  if (ShowsBeyondCut(around, word)) return "";
  return out;
}

}  // namespace quorix
