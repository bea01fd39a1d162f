#include "base/yaml/scalar.h"

#include <fmt/format.h>

#include <cctype>
#include <cstring>

#include "base/lines.h"
#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix {
namespace {

// Printable in YAML: line feed, the ASCII graphic range, and the rest of Unicode except
// C1 controls, surrogates, the byte-order mark and the two non-characters.
bool IsYamlPrintable(char32_t c) {
  if (c == '\n') return true;
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x7F) return true;
  if (c < 0xA0) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

// Whether command output (kOnlyPrintable, kAllEscapes) writes `c` as it is: printable in
// YAML and, but for the line feed, no control a terminal acts on. Beyond what YAML does
// not print, that leaves out the bidirectional controls: the output reaches terminals.
bool IsOutputPrintable(char32_t c) {
  return c == '\n' || (IsYamlPrintable(c) && !IsTerminalControl(c));
}

// Whether `ch` keeps a text from being plain under `set`.
bool KeepsFromPlain(const Utf8Char& ch, YamlQuoting::PlainCharacters set) {
  const char32_t c = ch.code;
  switch (set) {
    case YamlQuoting::kOnlyPrintable:
      // The line and paragraph separators count as line breaks to a reader: only double
      // quotes (with their escapes) keep them.
      return !ch.valid || !IsOutputPrintable(c) || c == 0x2028 || c == 0x2029 || c == '\n';
    case YamlQuoting::kNoControls:
      return ch.valid && (!IsYamlPrintable(c) || c == '\n' || c == 0x2028 || c == 0x2029);
    case YamlQuoting::kNoControlsButCr:
      return ch.valid && ((c < 0x20 && c != '\r') || c == 0x7F ||
                          (c >= 0x80 && c <= 0x9F && c != 0x85) || c == 0xFEFF);
  }
  return true;
}

// A blank or a line feed; the other line breaks are never plain, so they need no look.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// What one pass over a text finds.
struct Analysis {
  bool plain_allowed = true;
  bool single_quoted_allowed = true;
  bool literal_allowed = true;  // under kExactLiterals
};

Analysis Analyze(std::string_view text, const YamlQuoting& how) {
  Analysis a;
  if (text.empty()) {
    a.plain_allowed = false;
    a.literal_allowed = false;
    return a;
  }
  bool indicator =
      how.quote_document_markers && (text.starts_with("---") || text.starts_with("..."));
  bool special = false;      // a character that keeps the text from being plain
  bool unprintable = false;  // one that only double quotes keep
  bool line_feed = false;
  bool break_space = false, space_break = false;
  const char first = text.front();
  const bool first_followed_by_white = text.size() == 1 || IsWhite(text[1]);
  // Indicators at the start; "-", "?" and ":" only before a blank, unless asked.
  if (std::string_view("#,[]{}&*!|>'\"%@`").find(first) != std::string_view::npos) indicator = true;
  if (std::string_view("-?:").find(first) != std::string_view::npos &&
      (how.quote_leading_dash || first_followed_by_white)) {
    indicator = true;
  }
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = static_cast<unsigned char>(text[i]) < 0x80
                            ? Utf8Char{static_cast<unsigned char>(text[i]), 1, true}
                            : DecodeUtf8(text, i);
    const char32_t c = ch.code;
    if (i > 0) {
      if (c == ':' && (i + 1 == text.size() || IsWhite(text[i + 1]))) indicator = true;
      if (c == '#' && IsWhite(text[i - 1])) indicator = true;
      if (c == ' ' && text[i - 1] == '\n') break_space = true;
      if (c == '\n' && text[i - 1] == ' ') space_break = true;
    }
    if (c == '\n') line_feed = true;
    if (KeepsFromPlain(ch, how.plain_characters)) special = true;
    const bool printable =
        how.escapes == YamlQuoting::kAllEscapes ? IsOutputPrintable(c) : IsYamlPrintable(c);
    if (!ch.valid || !printable || c == 0x2028 || c == 0x2029) unprintable = true;
    i += ch.size;
  }
  const bool leading_space = first == ' ';
  const bool trailing_space = text.back() == ' ';
  a.plain_allowed = !(indicator || special || line_feed || leading_space || trailing_space);
  a.single_quoted_allowed = !(unprintable || break_space || space_break);
  a.literal_allowed = !(unprintable || space_break || trailing_space);
  return a;
}

// A multi-line text that a literal block holds exactly as kSimpleLiterals takes it: its
// first line starting with no blank, no ASCII control but the line feeds.
bool FitsSimpleLiteral(std::string_view s) {
  if (s.find('\n') == std::string_view::npos) return false;
  if (s.front() == ' ' || s.front() == '\t' || s.front() == '\n') return false;
  for (size_t i = 0; i < s.size();) {
    const Utf8Char ch = DecodeUtf8(s, i);
    i += ch.size;
    // What only double quotes keep (kNoControls), the line feed apart.
    if (ch.code != '\n' && KeepsFromPlain(ch, YamlQuoting::kNoControls)) return false;
  }
  return true;
}

bool AllOf(std::string_view s, bool (*pred)(char)) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool DigitOrUnderscore(char c) { return Digit(c) || c == '_'; }
bool Hex(char c) {
  return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '_';
}
bool Octal(char c) { return (c >= '0' && c <= '7') || c == '_'; }
bool Binary(char c) { return c == '0' || c == '1' || c == '_'; }

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?, underscores allowed among digits.
bool IsFloat(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t int_start = i;
  while (i < s.size() && DigitOrUnderscore(s[i])) ++i;
  bool digits = i > int_start;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const size_t frac_start = i;
    while (i < s.size() && DigitOrUnderscore(s[i])) ++i;
    digits = digits || i > frac_start;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t exp_start = i;
    while (i < s.size() && Digit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size();
}

// YAML 1.1 base-60 numbers: 190:20:30, 1:30.5.
bool IsSexagesimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  if (i >= s.size() || !Digit(s[i])) return false;
  while (i < s.size() && DigitOrUnderscore(s[i])) ++i;
  bool groups = false;
  while (i < s.size() && s[i] == ':') {
    ++i;
    const size_t start = i;
    while (i < s.size() && Digit(s[i])) ++i;
    if (i == start || i - start > 2) return false;
    groups = true;
  }
  if (!groups) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && DigitOrUnderscore(s[i])) ++i;
  }
  return i == s.size();
}

// A date at the start: dddd-d(d)-d(d), what timestamps begin with.
bool StartsWithDate(std::string_view s) {
  size_t i = 0;
  const auto digits = [&](size_t min, size_t max) {
    const size_t start = i;
    while (i < s.size() && Digit(s[i]) && i - start < max) ++i;
    return i - start >= min;
  };
  if (!digits(4, 4)) return false;
  if (i >= s.size() || s[i++] != '-') return false;
  if (!digits(1, 2)) return false;
  if (i >= s.size() || s[i++] != '-') return false;
  return digits(1, 2);
}

bool ResolvesExactly(std::string_view s) {
  if (s.empty()) return true;
  const char c = s.front();
  // Every word below has five characters or fewer; other texts that begin with a letter
  // are texts.
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter && s.size() > 5) return false;
  static constexpr std::string_view kWords[] = {
      "~",     "null",  "Null",  "NULL",  "true",  "True", "TRUE", "false", "False", "FALSE",
      "y",     "Y",     "yes",   "Yes",   "YES",   "n",    "N",    "no",    "No",    "NO",
      "on",    "On",    "ON",    "off",   "Off",   "OFF",  ".inf", ".Inf",  ".INF",  "+.inf",
      "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF", ".nan", ".NaN", ".NAN",  "<<",    "=",
  };
  for (std::string_view w : kWords) {
    if (s == w) return true;
  }
  if (!(Digit(c) || c == '-' || c == '+' || c == '.')) return false;
  std::string_view body = s;
  if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
  if (AllOf(body, DigitOrUnderscore) && Digit(body.front())) return true;
  if ((body.starts_with("0x") || body.starts_with("0X")) && AllOf(body.substr(2), Hex)) return true;
  if (body.starts_with("0o") && AllOf(body.substr(2), Octal)) return true;
  if (body.starts_with("0b") && AllOf(body.substr(2), Binary)) return true;
  return IsFloat(s) || IsSexagesimal(s) || StartsWithDate(s);
}

bool ResolvesCautiously(std::string_view s) {
  if (ResolvesExactly(s)) return true;
  static constexpr std::string_view kWords[] = {"~",    "null",  "true",  "false", "yes",
                                                "no",   "on",    "off",   "y",     "n",
                                                ".inf", "+.inf", "-.inf", ".nan"};
  if (s.size() <= 5) {
    std::string lower(s);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (std::string_view w : kWords) {
      if (lower == w) return true;
    }
  }
  // Integers in any base, floats and times of day in base 60 all start with a digit, or a
  // sign or point before one, and use only these characters.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  if (i >= s.size() || !Digit(s[i])) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && std::strchr("xXoO_.:+-", c) == nullptr)
      return false;
  }
  return true;
}

bool ResolvesByLeadingNumber(std::string_view s) {
  static constexpr std::string_view kWords[] = {
      "y",  "Y",    "yes",  "Yes",  "YES",   "n",     "N",     "no",   "No",
      "NO", "true", "True", "TRUE", "false", "False", "FALSE", "on",   "On",
      "ON", "off",  "Off",  "OFF",  "~",     "null",  "Null",  "NULL", "="};
  for (std::string_view w : kWords) {
    if (s == w) return true;
  }
  if (s.empty()) return true;
  const char c = s[0];
  if (Digit(c)) return true;
  if ((c == '-' || c == '+' || c == '.') && s.size() > 1) {
    const char d = s[1];
    return Digit(d) || d == '.' || d == 'i' || d == 'I' || d == 'n' || d == 'N';
  }
  return false;
}

// Whether `text` is plainly a plain scalar under every rule set: it begins with a letter
// or digit, does not end with a blank, and holds only characters that start no indicator,
// comment or escape anywhere. Most names, IDs and descriptions are.
bool SimplePlain(std::string_view text) {
  if (text.empty() || text.back() == ' ') return false;
  const char first = text.front();
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
        (first >= '0' && first <= '9'))) {
    return false;
  }
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '_' || c == '-' || c == '.' || c == '/' || c == '+' ||
                    c == '=' || c == '(' || c == ')' || c == ';' || c == '~' || c == '^' ||
                    c == '$' || c == '<' || c == '>';
    if (!ok) return false;
  }
  return true;
}

// Non-characters, which kControlEscapes writes as U+FFFD.
bool IsNonCharacter(char32_t c) { return (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF); }

struct ShortEscape {
  char32_t code;
  std::string_view text;
};

// The short escapes of each kind, beyond \" \\ \n \t \r, which all have.
constexpr ShortEscape kAllShort[] = {{0, "\\0"},    {0x07, "\\a"},   {0x08, "\\b"},
                                     {0x0B, "\\v"}, {0x0C, "\\f"},   {0x1B, "\\e"},
                                     {0x85, "\\N"}, {0x2028, "\\L"}, {0x2029, "\\P"}};
constexpr ShortEscape kHexShort[] = {{0, "\\0"}};
constexpr ShortEscape kControlShort[] = {{0x08, "\\b"}, {0x0C, "\\f"}};

std::string_view FindShortEscape(char32_t c, YamlQuoting::Escapes escapes) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      break;
  }
  const auto find = [c](const auto& table) -> std::string_view {
    for (const ShortEscape& e : table) {
      if (e.code == c) return e.text;
    }
    return {};
  };
  switch (escapes) {
    case YamlQuoting::kAllEscapes:
      return find(kAllShort);
    case YamlQuoting::kHexEscapes:
      return find(kHexShort);
    case YamlQuoting::kControlEscapes:
      return find(kControlShort);
  }
  return {};
}

// Appends one character that has no short escape: as it is, as a numeric escape or as
// U+FFFD.
void AppendOther(std::string& out, const Utf8Char& cp, std::string_view raw,
                 YamlQuoting::Escapes escapes) {
  const char32_t c = cp.code;
  const auto code = static_cast<unsigned>(c);
  switch (escapes) {
    case YamlQuoting::kAllEscapes:
      if (!cp.valid) {
        out += "\\uFFFD";
      } else if (IsOutputPrintable(c)) {
        out.append(raw);
      } else if (c <= 0xFF) {
        out += fmt::format("\\x{:02X}", code);
      } else if (c <= 0xFFFF) {
        out += fmt::format("\\u{:04X}", code);
      } else {
        out += fmt::format("\\U{:08X}", code);
      }
      return;
    case YamlQuoting::kHexEscapes:
      if (cp.valid && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
        out += fmt::format("\\x{:02x}", code);
      } else if (cp.valid &&
                 (c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF)) {
        out += fmt::format("\\u{:04x}", code);
      } else {
        out.append(raw);
      }
      return;
    case YamlQuoting::kControlEscapes:
      if (!cp.valid || IsNonCharacter(c)) {
        AppendUtf8(out, kReplacementChar);
      } else if (c < 0x20 || (c >= 0x80 && c <= 0xA0)) {
        out += fmt::format("\\x{:02x}", code);
      } else if (c == 0xFEFF) {
        out += "\\ufeff";
      } else {
        out.append(raw);
      }
      return;
  }
}

}  // namespace

bool YamlResolvesToNonString(std::string_view text, YamlQuoting::Resolution resolution) {
  switch (resolution) {
    case YamlQuoting::kExactResolution:
      return ResolvesExactly(text);
    case YamlQuoting::kCautiousResolution:
      return ResolvesCautiously(text);
    case YamlQuoting::kLeadingNumberResolution:
      return ResolvesByLeadingNumber(text);
  }
  return true;
}

YamlStyle ChooseYamlStyle(std::string_view text, bool key, const YamlQuoting& how) {
  if (SimplePlain(text)) {
    return YamlResolvesToNonString(text, how.resolution) ? YamlStyle::kDoubleQuoted
                                                         : YamlStyle::kPlain;
  }
  const bool multiline = text.find('\n') != std::string_view::npos;
  if (!key && multiline && how.literal_blocks != YamlQuoting::kNoLiterals) {
    const bool fits = how.literal_blocks == YamlQuoting::kExactLiterals
                          ? Analyze(text, how).literal_allowed
                          : FitsSimpleLiteral(text);
    return fits ? YamlStyle::kLiteral : YamlStyle::kDoubleQuoted;
  }
  if (YamlResolvesToNonString(text, how.resolution)) return YamlStyle::kDoubleQuoted;
  const Analysis a = Analyze(text, how);
  if (a.plain_allowed) return YamlStyle::kPlain;
  // Single quotes would need each line break doubled, which these writers never do.
  if (how.single_quotes && !multiline && a.single_quoted_allowed) return YamlStyle::kSingleQuoted;
  return YamlStyle::kDoubleQuoted;
}

void AppendYamlFlowScalar(std::string& out, std::string_view text, bool key,
                          const YamlQuoting& how) {
  AppendYamlScalar(out, text, ChooseYamlStyle(text, key, how), how.escapes);
}

void AppendYamlScalar(std::string& out, std::string_view text, YamlStyle style,
                      YamlQuoting::Escapes escapes) {
  switch (style) {
    case YamlStyle::kPlain:
      out.append(text);
      return;
    case YamlStyle::kSingleQuoted:
      AppendYamlSingleQuoted(out, text);
      return;
    case YamlStyle::kDoubleQuoted:
    case YamlStyle::kLiteral:
      AppendYamlDoubleQuoted(out, text, escapes);
      return;
  }
}

void AppendYamlSingleQuoted(std::string& out, std::string_view text) {
  out.push_back('\'');
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out.push_back('\'');
}

void AppendYamlDoubleQuoted(std::string& out, std::string_view text, YamlQuoting::Escapes escapes) {
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out.push_back(text[i++]);
      continue;
    }
    const Utf8Char cp = DecodeUtf8(text, i);
    const std::string_view raw = text.substr(i, cp.size);
    i += cp.size;
    const std::string_view short_escape = cp.valid ? FindShortEscape(cp.code, escapes) : "";
    if (short_escape.empty()) {
      AppendOther(out, cp, raw, escapes);
    } else {
      out.append(short_escape);
    }
  }
  out.push_back('"');
}

void AppendYamlLiteralHeader(std::string& out, std::string_view text, int indent) {
  out.push_back('|');
  if (!text.empty() && (text.front() == ' ' || text.front() == '\n')) {
    out.push_back(static_cast<char>('0' + indent));
  }
  if (text.empty() || text.back() != '\n') {
    out.push_back('-');
  } else if (text.size() == 1 || text[text.size() - 2] == '\n') {
    out.push_back('+');
  }
}

void AppendYamlLiteralBody(std::string& out, std::string_view text, int indent) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (std::string_view line : SplitLines(text)) {
    if (!line.empty()) out.append(static_cast<size_t>(indent), ' ');
    out.append(line);
    out.push_back('\n');
  }
}

}  // namespace quorix
