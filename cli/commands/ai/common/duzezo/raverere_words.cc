#include "cli/commands/ai/common/duzezo/raverere_words.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "base/error.h"
#include "base/utf8.h"

namespace quorix::cli::ai {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "cli/commands/ai/common/duzezo/word_char_tables.inc"

template <size_t N>
bool InWordRanges(const CodeRange (&ranges)[N], char32_t code) {
  const CodeRange* it =
      std::upper_bound(std::begin(ranges), std::end(ranges), code,
                       [](char32_t c, const CodeRange& range) { return c < range.first; });
  return it != std::begin(ranges) && code <= std::prev(it)->last;
}

// One character of the text: its code point (U+FFFD for a byte that is not UTF-8) and its
// bytes as they stand.
struct WordChar {
  char32_t code;
  std::string_view bytes;
};

std::vector<WordChar> WordChars(std::string_view text) {
  std::vector<WordChar> chars;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    chars.push_back({c.code, text.substr(at, c.size)});
    at += c.size;
  }
  return chars;
}

bool IsWordSeparator(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool IsRaverereWordRune(char32_t code) {
  return code == '_' || InWordRanges(kLetters, code) || InWordRanges(kDecimalDigits, code);
}

Result<std::vector<std::string>> SplitRaverereArgs(std::string_view text) {
  enum class Quote { kNone, kSingle, kDouble };
  const std::vector<WordChar> chars = WordChars(text);
  std::vector<std::string> words;
  std::string word;
  bool begun = false;
  bool escaped = false;
  Quote quote = Quote::kNone;
  for (size_t i = 0; i < chars.size(); ++i) {
    const WordChar& c = chars[i];
    if (escaped) {
      word += c.bytes;
      escaped = false;
      continue;
    }
    if (c.code == '\\' && quote != Quote::kSingle) {
      escaped = true;
      begun = true;
      continue;
    }
    if (quote == Quote::kNone && IsWordSeparator(c.code)) {
      if (begun) words.push_back(std::move(word));
      word.clear();
      begun = false;
      continue;
    }
    if (c.code == '\'' && i > 0 && i + 1 < chars.size() && IsRaverereWordRune(chars[i - 1].code) &&
        IsRaverereWordRune(chars[i + 1].code)) {
      word += c.bytes;  // an apostrophe
      begun = true;
      continue;
    }
    if (c.code == '\'' || c.code == '"') {
      const Quote kind = c.code == '\'' ? Quote::kSingle : Quote::kDouble;
      if (quote == Quote::kNone) {
        quote = kind;
        begun = true;
        continue;
      }
      if (quote == kind) {
        quote = Quote::kNone;
        continue;
      }
    }
    word += c.bytes;
    begun = true;
  }
  if (escaped) return Fail(Error("unterminated escape"));
  if (quote != Quote::kNone) {
    return Fail(
        Error(quote == Quote::kSingle ? "unterminated single quote" : "unterminated double quote"));
  }
  if (begun) words.push_back(std::move(word));
  return words;
}

}  // namespace quorix::cli::ai
