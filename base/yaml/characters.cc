#include "base/yaml/characters.h"

#include "base/utf8.h"

namespace quorix::yaml {
namespace {

// The characters YAML calls printable.
constexpr bool IsPrintable(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
         (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

CharacterFault Fault(std::string_view text, size_t offset, size_t size, std::string_view what) {
  std::string problem(what);
  problem += ": ";
  problem += text.substr(offset, size);
  return {.offset = offset, .problem = std::move(problem)};
}

// The stand-in of byte b (0x80–0xFF) is U+10FF00 + b: F4 8F BE|BF xx.
constexpr char32_t kStandInBase = 0x10FF00;

bool IsStandIn(std::string_view text, size_t pos) {
  return text.size() - pos >= 4 && static_cast<unsigned char>(text[pos]) == 0xF4 &&
         static_cast<unsigned char>(text[pos + 1]) == 0x8F &&
         (static_cast<unsigned char>(text[pos + 2]) & 0xFE) == 0xBE;
}

}  // namespace

std::optional<std::string> InvalidBytesAsStandIns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t pos = 0;
  while (pos < text.size()) {
    if (IsStandIn(text, pos)) return std::nullopt;
    const Utf8Char c = DecodeUtf8(text, pos);
    if (c.valid) {
      out.append(text.substr(pos, c.size));
    } else {
      AppendUtf8(out, kStandInBase + static_cast<unsigned char>(text[pos]));
    }
    pos += c.size;
  }
  return out;
}

std::string StandInsAsBytes(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t pos = 0; pos < value.size();) {
    if (IsStandIn(value, pos)) {
      const Utf8Char c = DecodeUtf8(value, pos);
      out.push_back(static_cast<char>(c.code - kStandInBase));
      pos += 4;
    } else {
      out.push_back(value[pos++]);
    }
  }
  return out;
}

size_t FirstInvalidByte(std::string_view text, size_t from) {
  for (size_t pos = from; pos < text.size();) {
    if (IsStandIn(text, pos)) return pos;
    const Utf8Char c = DecodeUtf8(text, pos);
    if (!c.valid) return pos;
    pos += c.size;
  }
  return std::string_view::npos;
}

std::optional<CharacterFault> FindCharacterFault(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead >= 0x20 && lead < 0x7F) {  // the common case, cheaply
      ++pos;
      continue;
    }
    const size_t width = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (width == 0) return Fault(text, pos, 1, "invalid leading UTF-8 octet");
    if (width > text.size() - pos) return Fault(text, pos, 1, "incomplete UTF-8 octet sequence");
    char32_t code = width == 1   ? lead
                    : width == 2 ? lead & 0x1F
                    : width == 3 ? lead & 0x0F
                                 : lead & 0x07;
    for (size_t k = 1; k < width; ++k) {
      const auto next = static_cast<unsigned char>(text[pos + k]);
      if (!IsUtf8Continuation(next)) {
        return Fault(text, pos, k + 1, "invalid trailing UTF-8 octet");
      }
      code = (code << 6) | (next & 0x3F);
    }
    if ((width == 2 && code < 0x80) || (width == 3 && code < 0x800) ||
        (width == 4 && code < 0x10000)) {
      return Fault(text, pos, 1, "invalid length of a UTF-8 sequence");
    }
    if (IsSurrogate(code) || code > 0x10FFFF) {
      return Fault(text, pos, 1, "invalid Unicode character");
    }
    if (!IsPrintable(code)) return Fault(text, pos, width, "control characters are not allowed");
    // A mark past the start would become part of a key or value, a setting lost unseen.
    if (code == 0xFEFF && pos > 0) {
      return CharacterFault{
          .offset = pos, .problem = "a byte order mark is allowed only at the start of the stream"};
    }
    pos += width;
  }
  return std::nullopt;
}

}  // namespace quorix::yaml
