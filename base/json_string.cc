#include "base/json_string.h"

#include "base/utf8.h"

namespace quorix {
namespace {

constexpr char kJsonHexDigits[] = "0123456789abcdef";

// Which bytes the copy loop stops at, for each combination of the options that matter
// byte by byte: whether "<>&" are escaped and whether bytes above ASCII need a look.
struct StopTable {
  bool stop[256];
  constexpr StopTable(bool html, bool high) : stop() {
    for (int c = 0; c < 256; ++c) {
      stop[c] = c < 0x20 || c == '"' || c == '\\' ||
                (html && (c == '<' || c == '>' || c == '&')) || (high && c >= 0x80);
    }
  }
};
constexpr StopTable kStops[2][2] = {{StopTable(false, false), StopTable(false, true)},
                                    {StopTable(true, false), StopTable(true, true)}};

void AppendUnicodeEscape(std::string& out, char32_t code) {
  const char escape[6] = {'\\', 'u', kJsonHexDigits[(code >> 12) & 0xF], kJsonHexDigits[(code >> 8) & 0xF],
                          kJsonHexDigits[(code >> 4) & 0xF], kJsonHexDigits[code & 0xF]};
  out.append(escape, sizeof escape);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonQuoting how) {
  const bool replace = how.invalid_utf8 == JsonQuoting::kReplace;
  const bool* stop =
      kStops[how.html_safe][replace || how.escape_line_separators].stop;
  out.push_back('"');
  size_t copied = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!stop[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const Utf8Char u = DecodeUtf8(text, i);
      const bool line_separator = u.code == 0x2028 || u.code == 0x2029;
      if (u.valid ? !(line_separator && how.escape_line_separators) : !replace) {
        i += u.size;
        continue;
      }
      out.append(text.substr(copied, i - copied));
      AppendUnicodeEscape(out, u.code);
      i += u.size;
      copied = i;
      continue;
    }
    out.append(text.substr(copied, i - copied));
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        AppendUnicodeEscape(out, c);
    }
    ++i;
    copied = i;
  }
  out.append(text.substr(copied));
  out.push_back('"');
}

std::string JsonString(std::string_view text, JsonQuoting how) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text, how);
  return out;
}

}  // namespace quorix
