#include "cli/output/yaml_scalar.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace quorix::cli::io::yaml {
namespace {


bool IsBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool IsSpace(char32_t c) { return c == ' '; }
bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }

// Printable in YAML: line feed, the ASCII graphic range, and the rest of Unicode except
// C1 controls, surrogates, the byte-order mark and the two non-characters.
bool IsPrintable(char32_t c) {
  if (c == '\n') return true;
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x7F) return true;
  if (c < 0xA0) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

struct Analysis {
  bool multiline = false;
  bool block_plain_allowed = true;
  bool single_quoted_allowed = true;
  bool block_allowed = true;
};

Analysis Analyze(std::string_view text) {
  Analysis a;
  if (text.empty()) {
    a.block_allowed = false;
    return a;
  }
  bool block_indicators = false;
  bool line_breaks = false;
  bool special_characters = false;
  bool leading_space = false, leading_break = false, trailing_space = false, trailing_break = false;
  bool break_space = false, space_break = false;
  bool previous_space = false, previous_break = false;
  if (text.starts_with("---") || text.starts_with("...")) block_indicators = true;

  bool preceded_by_whitespace = true;
  const auto at = [&](size_t i) -> Utf8Char {
    if (i >= text.size()) return Utf8Char{0, 0, true};
    return DecodeUtf8(text, i);
  };
  Utf8Char cur = at(0);
  bool followed_by_whitespace = [&] {
    const Utf8Char next = at(static_cast<size_t>(cur.size));
    return next.size == 0 || IsBlank(next.code) || IsBreak(next.code);
  }();
  for (size_t i = 0; i < text.size();) {
    cur = at(i);
    const char32_t c = cur.code;
    if (i == 0) {
      switch (c) {
        case '#': case ',': case '[': case ']': case '{': case '}': case '&': case '*':
        case '!': case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
          block_indicators = true;
          break;
        case '?': case ':':
          if (followed_by_whitespace) block_indicators = true;
          break;
        case '-':
          if (followed_by_whitespace) block_indicators = true;
          break;
        default:
          break;
      }
    } else {
      if (c == ':' && followed_by_whitespace) block_indicators = true;
      if (c == '#' && preceded_by_whitespace) block_indicators = true;
    }
    // The Unicode line and paragraph separators count as line breaks to a reader: only
    // double quotes (with their escapes) keep them.
    if (!cur.valid || !IsPrintable(c) || c == 0x2028 || c == 0x2029) special_characters = true;
    if (IsBreak(c)) line_breaks = true;
    const bool last = i + static_cast<size_t>(cur.size) >= text.size();
    if (IsSpace(c)) {
      if (i == 0) leading_space = true;
      if (last) trailing_space = true;
      if (previous_break) break_space = true;
      previous_space = true;
      previous_break = false;
    } else if (IsBreak(c)) {
      if (i == 0) leading_break = true;
      if (last) trailing_break = true;
      if (previous_space) space_break = true;
      previous_space = false;
      previous_break = true;
    } else {
      previous_space = false;
      previous_break = false;
    }
    preceded_by_whitespace = IsBlank(c) || IsBreak(c);
    i += static_cast<size_t>(cur.size);
    if (i < text.size()) {
      const Utf8Char next = at(i + static_cast<size_t>(at(i).size));
      followed_by_whitespace = next.size == 0 || IsBlank(next.code) || IsBreak(next.code);
    }
  }
  a.multiline = line_breaks;
  if (leading_space || leading_break || trailing_space || trailing_break) a.block_plain_allowed = false;
  if (trailing_space) a.block_allowed = false;
  if (break_space) {
    a.block_plain_allowed = false;
    a.single_quoted_allowed = false;
  }
  if (space_break || special_characters) {
    a.block_plain_allowed = false;
    a.single_quoted_allowed = false;
    a.block_allowed = false;
  }
  if (line_breaks) a.block_plain_allowed = false;
  if (block_indicators) a.block_plain_allowed = false;
  return a;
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
bool Hex(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '_'; }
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

}  // namespace

bool ResolvesToNonString(std::string_view s) {
  if (s.empty()) return true;
  const char c = s.front();
  // Every word below has five characters or fewer; other texts that begin with a letter
  // are texts.
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter && s.size() > 5) return false;
  static constexpr std::string_view kWords[] = {
      "", "~", "null", "Null", "NULL",
      "true", "True", "TRUE", "false", "False", "FALSE",
      "y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO",
      "on", "On", "ON", "off", "Off", "OFF",
      ".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF",
      ".nan", ".NaN", ".NAN", "<<", "=",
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

namespace {

// Whether `text` is plainly a plain scalar as far as the emitter's rules go: it begins with
// a letter or digit, does not end with a blank, and holds only characters that start no
// indicator, comment or escape anywhere. Most names, IDs and descriptions are.
bool SimplePlain(std::string_view text) {
  if (text.empty() || text.back() == ' ') return false;
  const char first = text.front();
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9'))) {
    return false;
  }
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '_' || c == '-' || c == '.' || c == '/' || c == '+' || c == '=' || c == '(' || c == ')' ||
                    c == ';' || c == '~' || c == '^' || c == '$' || c == '<' || c == '>';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

ScalarStyle ChooseStyle(std::string_view text, bool key) {
  if (SimplePlain(text)) return ResolvesToNonString(text) ? ScalarStyle::kDoubleQuoted : ScalarStyle::kPlain;
  const Analysis a = Analyze(text);
  if (!key && text.find('\n') != std::string_view::npos) {
    return a.block_allowed ? ScalarStyle::kLiteral : ScalarStyle::kDoubleQuoted;
  }
  if (ResolvesToNonString(text)) return ScalarStyle::kDoubleQuoted;
  if (key && a.multiline) return ScalarStyle::kDoubleQuoted;
  if (a.block_plain_allowed) return ScalarStyle::kPlain;
  if (a.single_quoted_allowed) return ScalarStyle::kSingleQuoted;
  return ScalarStyle::kDoubleQuoted;
}

void AppendSingleQuoted(std::string& out, std::string_view text) {
  out.push_back('\'');
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out.push_back('\'');
}

void AppendDoubleQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    const Utf8Char cp = DecodeUtf8(text, i);
    const char32_t c = cp.code;
    const std::string_view raw = text.substr(i, static_cast<size_t>(cp.size));
    i += static_cast<size_t>(cp.size);
    if (!cp.valid) {
      out += "\\uFFFD";
      continue;
    }
    switch (c) {
      case 0: out += "\\0"; continue;
      case 0x07: out += "\\a"; continue;
      case 0x08: out += "\\b"; continue;
      case 0x09: out += "\\t"; continue;
      case 0x0A: out += "\\n"; continue;
      case 0x0B: out += "\\v"; continue;
      case 0x0C: out += "\\f"; continue;
      case 0x0D: out += "\\r"; continue;
      case 0x1B: out += "\\e"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case 0x85: out += "\\N"; continue;
      case 0x2028: out += "\\L"; continue;
      case 0x2029: out += "\\P"; continue;
      default:
        break;
    }
    if (IsPrintable(c)) {
      out.append(raw);
    } else if (c <= 0xFF) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned>(c));
    } else if (c <= 0xFFFF) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
    } else {
      out += fmt::format("\\U{:08X}", static_cast<unsigned>(c));
    }
  }
  out.push_back('"');
}

void AppendLiteralHeader(std::string& out, std::string_view text, int indent) {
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

void AppendLiteralBody(std::string& out, std::string_view text, int indent) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty()) out.append(static_cast<size_t>(indent), ' ');
    out.append(line);
    out.push_back('\n');
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace quorix::cli::io::yaml
