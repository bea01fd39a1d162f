#include "cli/internal/io/interactive/term/utf8.h"

#include "cli/internal/io/jsontext/utf8.h"

namespace quorix::cli::term {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(std::string_view text, size_t i) {
  return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// The byte length of the escape sequence at `pos` (ESC "[" ... final byte), or 0 when
// none starts there.
size_t EscapeLength(std::string_view line, size_t pos) {
  if (line[pos] != '\x1b' || pos + 1 >= line.size() || line[pos + 1] != '[') return 0;
  size_t i = pos + 2;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    ++i;
    if (c >= 0x40 && c <= 0x7E) return i - pos;
  }
  return line.size() - pos;
}

}  // namespace

Rune DecodeRune(std::string_view text, size_t pos) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1};
  if (c >= 0xC2 && c <= 0xDF && IsContinuation(text, pos + 1)) {
    return {(char32_t(c & 0x1F) << 6) | (b(1) & 0x3F), 2};
  }
  if (c >= 0xE0 && c <= 0xEF && IsContinuation(text, pos + 1) && IsContinuation(text, pos + 2)) {
    const char32_t r = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (r >= 0x800 && (r < 0xD800 || r > 0xDFFF)) return {r, 3};
  }
  if (c >= 0xF0 && c <= 0xF4 && IsContinuation(text, pos + 1) && IsContinuation(text, pos + 2) &&
      IsContinuation(text, pos + 3)) {
    const char32_t r = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
                       (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (r >= 0x10000 && r <= 0x10FFFF) return {r, 4};
  }
  return {kReplacement, 1};
}

void AppendRune(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  io::jsontext::AppendUtf8(out, code);
}

size_t RuneCount(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += DecodeRune(text, i).size) ++n;
  return n;
}

std::string_view RunePrefix(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < text.size(); ++k) i += DecodeRune(text, i).size;
  return text.substr(0, i);
}

std::string_view RuneSuffix(std::string_view text, size_t n) {
  return text.substr(RunePrefix(text, n).size());
}

size_t VisibleLength(std::string_view line) {
  size_t n = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (const size_t esc = EscapeLength(line, i); esc > 0) {
      i += esc;
      continue;
    }
    i += DecodeRune(line, i).size;
    ++n;
  }
  return n;
}

std::string TruncateVisible(std::string_view line, size_t width) {
  std::string out;
  size_t shown = 0;
  size_t i = 0;
  bool cut = false;
  while (i < line.size()) {
    if (const size_t esc = EscapeLength(line, i); esc > 0) {
      out.append(line.substr(i, esc));
      i += esc;
      continue;
    }
    const size_t len = DecodeRune(line, i).size;
    if (shown == width) {
      cut = true;
      break;
    }
    out.append(line.substr(i, len));
    ++shown;
    i += len;
  }
  if (cut && out.find('\x1b') != std::string::npos) out.append("\x1b[0m");
  return out;
}

}  // namespace quorix::cli::term
