#include "base/json_string.h"

#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix {
namespace {

constexpr char kJsonHexDigits[] = "0123456789abcdef";

// Which bytes the copy loop stops at, for each combination of the options that matter
// byte by byte: whether "<>&" are escaped, whether bytes above ASCII need a look and
// whether DEL is escaped.
struct StopTable {
  bool stop[256];
  constexpr StopTable(bool html, bool high, bool del) : stop() {
    for (int c = 0; c < 256; ++c) {
      stop[c] = c < 0x20 || c == '"' || c == '\\' || (html && (c == '<' || c == '>' || c == '&')) ||
                (high && c >= 0x80) || (del && c == 0x7F);
    }
  }
};
constexpr StopTable kStops[2][2][2] = {
    {{StopTable(false, false, false), StopTable(false, false, true)},
     {StopTable(false, true, false), StopTable(false, true, true)}},
    {{StopTable(true, false, false), StopTable(true, false, true)},
     {StopTable(true, true, false), StopTable(true, true, true)}}};

// Writes the escape of `code` (a byte that JSON or the quoting escapes, or a code point from
// U+0080 on) at `at`; the length written, 2 or 6.
size_t WriteEscape(char* at, char32_t code) {
  char short_form = 0;
  switch (code) {
    case '"':
      short_form = '"';
      break;
    case '\\':
      short_form = '\\';
      break;
    case '\n':
      short_form = 'n';
      break;
    case '\r':
      short_form = 'r';
      break;
    case '\t':
      short_form = 't';
      break;
    case '\b':
      short_form = 'b';
      break;
    case '\f':
      short_form = 'f';
      break;
    default:
      break;
  }
  at[0] = '\\';
  if (short_form != 0) {
    at[1] = short_form;
    return 2;
  }
  at[1] = 'u';
  at[2] = kJsonHexDigits[(code >> 12) & 0xF];
  at[3] = kJsonHexDigits[(code >> 8) & 0xF];
  at[4] = kJsonHexDigits[(code >> 4) & 0xF];
  at[5] = kJsonHexDigits[code & 0xF];
  return 6;
}

// Appends the escape of `code` (see WriteEscape). Out of line, and so is LookPast: their
// locals would give the copy loop below the stack protector's check on every string, for
// the few that need an escape or hold more than ASCII.
[[gnu::noinline]] void AppendEscape(std::string& out, char32_t code) {
  char escape[6];
  out.append(escape, WriteEscape(escape, code));
}

// What becomes of the character that starts with the byte above ASCII at `text[pos]`: its
// bytes, and the code point to escape it as, or kKeepBytes for bytes copied as they are.
// Returned in registers, so that the caller keeps nothing in memory for it.
constexpr char32_t kKeepBytes = 0xFFFFFFFF;
struct HighChar {
  size_t size;
  char32_t code;
};
[[gnu::noinline]] HighChar LookPast(std::string_view text, size_t pos, JsonQuoting how) {
  const Utf8Char u = DecodeUtf8(text, pos);
  const bool line_separator = u.code == 0x2028 || u.code == 0x2029;
  // Above ASCII: the C1 and the bidirectional controls.
  const bool control = IsTerminalControl(u.code);
  const bool keep =
      u.valid ? !(line_separator && how.escape_line_separators) && !(control && how.escape_controls)
              : how.invalid_utf8 != JsonQuoting::kReplace;
  return HighChar{u.size, keep ? kKeepBytes : u.code};
}

// Appends `text` in quotation marks with one write into the string's buffer: the inlined
// copy of a text that needs no escape, instead of three calls into std::string. (The length
// is ours: libstdc++ 12 hands the operation the grown capacity, not the size asked for.)
void AppendUnescaped(std::string& out, std::string_view text) {
  const size_t at = out.size();
  const size_t size = at + text.size() + 2;
  out.resize_and_overwrite(size, [&](char* data, size_t) {
    data[at] = '"';
    std::char_traits<char>::copy(data + at + 1, text.data(), text.size());
    data[size - 1] = '"';
    return size;
  });
}

}  // namespace

// The text is copied in runs between the bytes that need a look, each run and each escape
// with one append and no other call into std::string: its small members are left out of
// line where the compiler's inlining budget for a large translation unit runs out.
void AppendJsonString(std::string& out, std::string_view text, JsonQuoting how) {
  const bool replace = how.invalid_utf8 == JsonQuoting::kReplace;
  const bool* stop = kStops[how.html_safe][replace || how.escape_line_separators ||
                                           how.escape_controls][how.escape_controls]
                         .stop;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto next_stop = [&](const char* from) {
    while (from != end && !stop[static_cast<unsigned char>(*from)]) ++from;
    return from;
  };
  const char* p = next_stop(begin);
  if (p == end) {
    AppendUnescaped(out, text);
    return;
  }
  const char* run = begin;  // the start of the bytes not yet copied
  out.push_back('"');
  do {
    const auto c = static_cast<unsigned char>(*p);
    size_t size = 1;
    char32_t code = c;
    if (c >= 0x80) {
      const HighChar high = LookPast(text, static_cast<size_t>(p - begin), how);
      if (high.code == kKeepBytes) {
        p = next_stop(p + high.size);
        continue;
      }
      size = high.size;
      code = high.code;
    }
    out.append(run, static_cast<size_t>(p - run));
    AppendEscape(out, code);
    run = p + size;
    p = next_stop(run);
  } while (p != end);
  out.append(run, static_cast<size_t>(end - run));
  out.push_back('"');
}

void AppendHtmlSafeJson(std::string& out, std::string_view json) {
  out.reserve(out.size() + json.size());
  size_t copied = 0;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    const bool separator = c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                           (json[i + 2] == '\xA8' || json[i + 2] == '\xA9');
    if (c != '<' && c != '>' && c != '&' && !separator) continue;
    out.append(json.substr(copied, i - copied));
    char escape[6];
    if (separator) {
      out.append(escape, WriteEscape(escape, json[i + 2] == '\xA8' ? 0x2028 : 0x2029));
      i += 2;
    } else {
      out.append(escape, WriteEscape(escape, static_cast<unsigned char>(c)));
    }
    copied = i + 1;
  }
  out.append(json.substr(copied));
}

std::string JsonString(std::string_view text, JsonQuoting how) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text, how);
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char EscapedChar(char e) {
  switch (e) {
    case '"':
    case '\\':
    case '/':
      return e;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

std::expected<JsonStringRead, JsonStringFault> ReadJsonString(
    std::string_view text, size_t pos, std::string& scratch,
    JsonQuoting::InvalidUtf8 invalid_utf8) {
  using Fault = JsonStringFault;
  const auto fault = [](Fault::Kind kind, size_t at) { return std::unexpected(Fault{kind, at}); };
  const size_t start = pos + 1;
  // Most literals need no decoding: their text is the input's own.
  size_t i = start;
  while (i < text.size() && text[i] != '"' && text[i] != '\\' &&
         static_cast<unsigned char>(text[i]) >= 0x20) {
    ++i;
  }
  if (i >= text.size()) return fault(Fault::kEnd, text.size());
  if (static_cast<unsigned char>(text[i]) < 0x20) return fault(Fault::kControl, i);
  const std::string_view plain = text.substr(start, i - start);
  if (text[i] == '"' && (invalid_utf8 == JsonQuoting::kKeep || IsValidUtf8(plain))) {
    return JsonStringRead{plain, i + 1};
  }
  scratch.clear();
  i = start;
  // Four hexadecimal digits at `i`.
  const auto hex4 = [&](char32_t& unit) -> std::expected<void, Fault> {
    unit = 0;
    for (int k = 0; k < 4; ++k, ++i) {
      if (i >= text.size()) return fault(Fault::kEnd, text.size());
      const int h = HexValue(text[i]);
      if (h < 0) return fault(Fault::kHex, i);
      unit = unit * 16 + static_cast<char32_t>(h);
    }
    return {};
  };
  while (true) {
    if (i >= text.size()) return fault(Fault::kEnd, text.size());
    const char c = text[i];
    if (c == '"') break;
    if (static_cast<unsigned char>(c) < 0x20) return fault(Fault::kControl, i);
    if (c != '\\') {
      const Utf8Char u = DecodeUtf8(text, i);
      if (u.valid || invalid_utf8 == JsonQuoting::kKeep) {
        scratch.append(text, i, u.size);
      } else {
        AppendUtf8(scratch, kReplacementChar);
      }
      i += u.size;
      continue;
    }
    if (++i >= text.size()) return fault(Fault::kEnd, text.size());
    const char e = text[i++];
    if (e != 'u') {
      const char unescaped = EscapedChar(e);
      if (unescaped == 0) return fault(Fault::kEscape, i - 1);
      scratch += unescaped;
      continue;
    }
    char32_t unit = 0;
    if (auto h = hex4(unit); !h) return std::unexpected(h.error());
    // A high surrogate counts only when a low one follows at once; alone it is U+FFFD.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'u') {
      const size_t back = i;
      i += 2;
      char32_t low = 0;
      if (auto h = hex4(low); !h) return std::unexpected(h.error());
      if (IsLowSurrogate(low)) {
        AppendUtf8(scratch, CombineSurrogates(unit, low));
        continue;
      }
      i = back;
    }
    AppendUtf8(scratch, unit);  // a lone surrogate becomes U+FFFD
  }
  return JsonStringRead{scratch, i + 1};
}

}  // namespace quorix
