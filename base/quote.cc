#include "base/quote.h"

#include <algorithm>

#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Code points above ASCII that are not shown as they are: controls, format characters,
// separators other than the ASCII space, private use and non-characters.
bool IsPrintable(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r <= 0xA0 || r == 0xAD) return false;
  if (r >= 0x600 && r <= 0x605) return false;
  if (r == 0x61C || r == 0x6DD || r == 0x70F || r == 0x1680 || r == 0x180E) return false;
  if (r >= 0x2000 && r <= 0x200F) return false;
  if (r >= 0x2028 && r <= 0x202F) return false;
  if (r >= 0x205F && r <= 0x206F) return false;
  if (r == 0x3000 || r == 0xFEFF) return false;
  if (r >= 0xE000 && r <= 0xF8FF) return false;
  if (r >= 0xFFF9 && r <= 0xFFFB) return false;
  if ((r & 0xFFFE) == 0xFFFE) return false;
  if (r >= 0xFDD0 && r <= 0xFDEF) return false;
  if (r >= 0xE0000 && r <= 0xE007F) return false;
  if (r >= 0xF0000) return false;
  return true;
}

void AppendHex(std::string& out, char32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Appends `text` with the bytes Quote escapes written as it writes them; `"` and `\` are
// escaped only when `quoted`.
void AppendEscaped(std::string& out, std::string_view text, bool quoted) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    const char32_t r = u.code;
    const size_t n = u.size;
    if (!u.valid) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
      ++i;
      continue;
    }
    if (quoted && (r == '"' || r == '\\')) {
      out += '\\';
      out += static_cast<char>(r);
    } else if (IsPrintable(r)) {
      out.append(text.substr(i, n));
    } else {
      switch (r) {
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (r < 0x20 || r == 0x7F) {
            out += "\\x";
            AppendHex(out, r, 2);
          } else if (r < 0x10000) {
            out += "\\u";
            AppendHex(out, r, 4);
          } else {
            out += "\\U";
            AppendHex(out, r, 8);
          }
      }
    }
    i += n;
  }
}

std::string EscapeControlsKeeping(std::string_view text, bool keep_layout) {
  // Most texts are printable ASCII: copied at once.
  const bool plain = std::all_of(text.begin(), text.end(), [keep_layout](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b < 0x7F) || (keep_layout && (b == '\n' || b == '\t'));
  });
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    const bool layout = u.code == '\n' || u.code == '\t';
    if (u.valid && (!IsTerminalControl(u.code) || (layout && keep_layout))) {
      out.append(text.substr(i, u.size));
    } else {
      // One character (or one invalid byte), escaped as Quote escapes it.
      AppendEscaped(out, text.substr(i, u.size), /*quoted=*/false);
    }
    i += u.size;
  }
  return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  return EscapeControlsKeeping(text, /*keep_layout=*/true);
}

std::string EscapeControlsInLine(std::string_view text) {
  return EscapeControlsKeeping(text, /*keep_layout=*/false);
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  AppendEscaped(out, text, /*quoted=*/true);
  out += '"';
}

std::string EscapeUnprintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, /*quoted=*/false);
  return out;
}

std::string EscapeInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char u = DecodeUtf8(text, i);
    if (u.valid) {
      out.append(text.substr(i, u.size));
    } else {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
    }
    i += u.size;
  }
  return out;
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

}  // namespace quorix
