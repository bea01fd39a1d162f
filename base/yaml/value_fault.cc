#include "base/yaml/value_fault.h"

#include <optional>

#include "base/utf8.h"
#include "base/yaml/characters.h"

namespace quorix::yaml {
namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The offset of a line and column of `text` (columns counting characters, a byte that is
// not UTF-8 as one, as the reader counts them); none past the text.
std::optional<size_t> OffsetOf(std::string_view text, TextPosition at) {
  size_t i = 0;
  for (int line = 1; line < at.line; ++line) {
    while (i < text.size() && !IsBreak(text[i])) ++i;
    if (i == text.size()) return std::nullopt;
    i += text.substr(i, 2) == "\r\n" ? 2 : 1;
  }
  for (int column = 1; column < at.column; ++column) {
    if (i >= text.size() || IsBreak(text[i])) return std::nullopt;
    i += DecodeUtf8(text, i).size;
  }
  return i;
}

// Past the properties a node starts with (anchors and tags) and what separates them from
// its content: blanks, comments and line breaks.
size_t PastProperties(std::string_view text, size_t i) {
  while (i < text.size() && (text[i] == '&' || text[i] == '!')) {
    if (text.substr(i, 2) == "!<") {
      while (i < text.size() && text[i] != '>') ++i;
    }
    while (i < text.size() && !IsBlank(text[i]) && !IsBreak(text[i])) ++i;
    while (i < text.size()) {
      if (IsBlank(text[i]) || IsBreak(text[i])) {
        ++i;
      } else if (text[i] == '#') {
        while (i < text.size() && !IsBreak(text[i])) ++i;
      } else {
        break;
      }
    }
  }
  return i;
}

// The first escape of the double-quoted scalar whose opening quote stands at `quote` that
// writes a NUL ("\0", "\x00", "\u0000", "\U00000000").
std::optional<size_t> NulEscapeAt(std::string_view text, size_t quote) {
  for (size_t i = quote + 1; i + 1 < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') continue;
    const char kind = text[i + 1];
    const size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    const std::string_view hex = text.substr(i + 2, digits);
    if (kind == '0' || (digits > 0 && hex.size() == digits &&
                        hex.find_first_not_of('0') == std::string_view::npos)) {
      return i;
    }
    ++i;  // the escaped character, which may be a quote
  }
  return std::nullopt;
}

}  // namespace

TextPosition ValueFaultAt(std::string_view text, const Node& scalar) {
  const TextPosition own{.line = scalar.line, .column = scalar.column};
  const std::optional<size_t> start = OffsetOf(text, own);
  if (!start) return own;
  size_t content = PastProperties(text, *start);
  if (content >= text.size()) return own;
  std::optional<size_t> fault;
  if (scalar.value.find('\0') != std::string::npos) {
    // Only an escape writes a NUL: the reader refuses one in the text.
    if (text[content] == '"') fault = NulEscapeAt(text, content);
  } else {
    // A block scalar's text starts on the line after its header, whose comment is no part
    // of it.
    if (text[content] == '|' || text[content] == '>') {
      while (content < text.size() && !IsBreak(text[content])) ++content;
    }
    if (const size_t bad = FirstInvalidByte(text, content); bad != std::string_view::npos) {
      fault = bad;
    }
  }
  if (!fault) return own;
  // Counted from the scalar's own place, so that the text before it is not read again.
  const std::string_view between = text.substr(*start, *fault - *start);
  const TextPosition moved = TextPositionAt(between, between.size());
  if (moved.line == 1) return {.line = own.line, .column = own.column + moved.column - 1};
  return {.line = own.line + moved.line - 1, .column = moved.column};
}

}  // namespace quorix::yaml
