#include "cli/flags/arg_excerpt.h"

#include "base/display_width.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quorix::cli::flags {
namespace {

// Characters that take no column (controls, marks) count too, so that a word of them
// cannot pass for a short one.
std::string_view CutLine(std::string_view word) {
  std::string_view line = word.substr(0, word.find_first_of("\r\n"));
  return Utf8Prefix(DisplayPrefix(line, kArgExcerptColumns), kArgExcerptColumns);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

bool ShowsWhole(std::string_view word) {
  return word.find_first_of("\r\n") == std::string_view::npos &&
         Utf8Count(word) <= kArgExcerptColumns && DisplayWidth(word) <= kArgExcerptColumns;
}

std::string ArgExcerpt(std::string_view word) {
  if (ShowsWhole(word)) return std::string(word);
  return std::string(CutLine(word)) + std::string(kArgCut);
}

std::string QuotedArgExcerpt(std::string_view word) {
  if (ShowsWhole(word)) return Quote(word);
  return Quote(CutLine(word)) + std::string(kArgCut);
}

std::string ExcerptArgIn(std::string_view text, std::string_view word) {
  if (ShowsWhole(word)) return std::string(text);
  std::string out(text);
  // The quoted form first: it holds the bare one.
  ReplaceAll(out, Quote(word), QuotedArgExcerpt(word));
  ReplaceAll(out, word, ArgExcerpt(word));
  return out;
}

}  // namespace quorix::cli::flags
