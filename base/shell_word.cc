#include "base/shell_word.h"

#include <algorithm>

#include "base/quote.h"
#include "base/utf8.h"

namespace quorix {
namespace {

bool Plain(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
  });
}

// Appends the bytes of `bytes` as octal escapes of printf's format.
void AppendOctal(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  }
}

}  // namespace

std::string ShellWord(std::string_view text) {
  if (Plain(text)) return std::string(text);
  std::string out;
  bool quoted = false;  // within single quotes
  auto quote = [&](bool on) {
    if (quoted != on) out += '\'';
    quoted = on;
  };
  // The bytes a message would escape, gathered into one printf until the next shown one.
  std::string hidden;
  auto flush_hidden = [&] {
    if (hidden.empty()) return;
    quote(false);
    out += "\"$(printf '";
    AppendOctal(out, hidden);
    out += "')\"";
    hidden.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    const size_t n = u.valid ? u.size : 1;
    const std::string_view piece = text.substr(i, n);
    i += n;
    // Shown as it is: what no escaping changes, and the line break, which a message keeps.
    if (piece == "\n" || (u.valid && EscapeUnprintable(piece) == piece)) {
      flush_hidden();
      if (piece == "'") {
        quote(false);
        out += "\\'";
      } else {
        quote(true);
        out += piece;
      }
    } else {
      hidden += piece;
    }
  }
  flush_hidden();
  quote(false);
  return out.empty() ? "''" : out;
}

}  // namespace quorix
