#include "base/utf8.h"

namespace quorix {

Utf8Char DecodeUtf8(std::string_view text, size_t pos) {
  constexpr Utf8Char kInvalid{kReplacementChar, 1, false};
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  const auto cont = [&](size_t k) { return pos + k < text.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1, true};
  if (c >= 0xC2 && c <= 0xDF) {
    if (!cont(1)) return kInvalid;
    return {(char32_t(c & 0x1F) << 6) | (b(1) & 0x3F), 2, true};
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return kInvalid;
    const char32_t r = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (r < 0x800 || IsSurrogate(r)) return kInvalid;
    return {r, 3, true};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return kInvalid;
    const char32_t r = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
                       (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (r < 0x10000 || r > kMaxCodePoint) return kInvalid;
    return {r, 4, true};
  }
  return kInvalid;
}

Utf8Char DecodeLastUtf8(std::string_view text, size_t end) {
  const size_t lowest = end >= 4 ? end - 4 : 0;
  for (size_t start = end; start-- > lowest;) {
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
      const Utf8Char c = DecodeUtf8(text, start);
      if (c.valid && start + c.size == end) return c;
      break;
    }
  }
  return {kReplacementChar, 1, false};
}

size_t InvalidUtf8Offset(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(text, i);
    if (!c.valid) return i;
    i += c.size;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) {
  return InvalidUtf8Offset(text) == std::string_view::npos;
}

size_t Utf8Count(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : DecodeUtf8(text, i).size;
  }
  return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < text.size(); ++k) i += DecodeUtf8(text, i).size;
  return text.substr(0, i);
}

std::string_view Utf8Suffix(std::string_view text, size_t n) {
  return text.substr(Utf8Prefix(text, n).size());
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.valid) {
      out.append(text.substr(i, c.size));
    } else {
      AppendUtf8(out, kReplacementChar);
    }
    i += c.size;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (!IsScalarValue(code)) code = kReplacementChar;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::u32string Utf8Chars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Char c = DecodeUtf8(text, pos);
    out.push_back(c.valid ? c.code : kInvalidByteBase + static_cast<unsigned char>(text[pos]));
    pos += c.size;
  }
  return out;
}

std::string_view Utf8Truncate(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // The sequence that the byte at the cut may continue starts at most three bytes back.
  size_t start = max_bytes;
  while (start > 0 && max_bytes - start < 3 &&
         IsUtf8Continuation(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  const Utf8Char c = DecodeUtf8(text, start);
  return text.substr(0, c.valid && start + c.size > max_bytes ? start : max_bytes);
}

}  // namespace quorix
