#include "base/yaml/scalar.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/lines.h"
#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix {
namespace {

// Printable in YAML: line feed, the ASCII graphic range, and the rest of Unicode except
// C1 controls, surrogates, the byte-order mark and the two non-characters.
constexpr bool IsYamlPrintable(char32_t c) {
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
constexpr bool IsOutputPrintable(char32_t c) {
  return c == '\n' || (IsYamlPrintable(c) && !IsTerminalControl(c));
}

// Whether `ch` keeps a text from being plain under `set`.
constexpr bool KeepsFromPlain(const Utf8Char& ch, YamlQuoting::PlainCharacters set) {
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
constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// What an ASCII byte is to the analysis of a text (Analyze): most printable ASCII is
// nothing at all, passed over with one look-up, and the blank is looked at only from the
// line feeds, colons and hashes beside it. Above ASCII a byte starts a character to decode.
enum ByteClass : unsigned char { kNothing, kControl, kLineFeed, kColon, kHash, kAboveAscii };

// Whether every rule set judges ASCII alike: what YAML does not print there is what
// command output does not print, the line feed apart. The control class below rests on it.
constexpr bool AsciiPrintableAlike() {
  for (char32_t c = 0; c < 0x80; ++c) {
    if (c != '\n' && IsYamlPrintable(c) != IsOutputPrintable(c)) return false;
  }
  return true;
}
static_assert(AsciiPrintableAlike());

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) {
      of[c] = c >= 0x80                         ? kAboveAscii
              : c == '\n'                       ? kLineFeed
              : c == ':'                        ? kColon
              : c == '#'                        ? kHash
              : !IsOutputPrintable(char32_t(c)) ? kControl
                                                : kNothing;
    }
  }
};
constexpr ByteClasses kByteClasses;

// Whether any of the eight bytes at `at` is below 0x20, from 0x7F on, or `a` or `b`: a
// word's worth of bytes in a few operations, where most texts have none. (Each test may
// mark a byte after one it rightly marks, never a word without one.)
template <unsigned char a, unsigned char b>
bool WordHasStop(const char* at) {
  uint64_t w;
  std::memcpy(&w, at, sizeof w);
  constexpr uint64_t kOnes = ~uint64_t{0} / 255;
  constexpr uint64_t kHigh = kOnes * 0x80;
  const uint64_t below_blank = (w - kOnes * 0x20) & ~w;
  const uint64_t from_del = (w + kOnes) | w;
  const uint64_t not_a = w ^ (kOnes * a);
  const uint64_t not_b = w ^ (kOnes * b);
  const uint64_t is_a = (not_a - kOnes) & ~not_a;
  const uint64_t is_b = (not_b - kOnes) & ~not_b;
  return ((below_blank | from_del | is_a | is_b) & kHigh) != 0;
}

// The first position from `i` on of a byte `stop` marks, or `n`: a byte at a time for the
// first eight, where a text dense in stops has its next one, then a word at a time, then a
// byte at a time. Every byte below 0x20, from 0x7F on, `a` and `b` must be among the stops.
template <unsigned char a, unsigned char b, typename Stop>
size_t FindStop(const char* p, size_t i, size_t n, Stop stop) {
  for (const size_t first = std::min(n, i + 8); i < first; ++i) {
    if (stop(static_cast<unsigned char>(p[i]))) return i;
  }
  while (n - i >= 8 && !WordHasStop<a, b>(p + i)) i += 8;
  while (i < n && !stop(static_cast<unsigned char>(p[i]))) ++i;
  return i;
}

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
  // The blank before a line feed, or after it, is seen from the line feed.
  const char* const p = text.data();
  const size_t n = text.size();
  const bool cr_plain = how.plain_characters == YamlQuoting::kNoControlsButCr;
  for (size_t i = 0; i < n;) {
    const auto byte = static_cast<unsigned char>(p[i]);
    switch (kByteClasses.of[byte]) {
      case kNothing:
        i = FindStop<':', '#'>(p, i + 1, n,
                               [](unsigned char b) { return kByteClasses.of[b] != kNothing; });
        continue;
      case kControl:
        // Not printable under either escapes; it keeps the text from being plain under
        // every set but that a carriage return does not under kNoControlsButCr.
        unprintable = true;
        if (!(cr_plain && byte == '\r')) special = true;
        ++i;
        break;
      case kLineFeed:
        line_feed = true;
        special = true;
        if (i > 0 && p[i - 1] == ' ') space_break = true;
        if (i + 1 < n && p[i + 1] == ' ') break_space = true;
        ++i;
        break;
      case kColon:
        if (i > 0 && (i + 1 == n || IsWhite(p[i + 1]))) indicator = true;
        ++i;
        break;
      case kHash:
        if (i > 0 && IsWhite(p[i - 1])) indicator = true;
        ++i;
        break;
      case kAboveAscii: {
        const Utf8Char ch = DecodeUtf8(text, i);
        const char32_t c = ch.code;
        if (KeepsFromPlain(ch, how.plain_characters)) special = true;
        const bool printable =
            how.escapes == YamlQuoting::kAllEscapes ? IsOutputPrintable(c) : IsYamlPrintable(c);
        if (!ch.valid || !printable || c == 0x2028 || c == 0x2029) unprintable = true;
        i += ch.size;
        break;
      }
    }
    // Nothing the rest holds can make the text plain, single-quoted or a block.
    if (unprintable && special) break;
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
    const auto byte = static_cast<unsigned char>(s[i]);
    const Utf8Char ch = byte < 0x80 ? Utf8Char{byte, 1, true} : DecodeUtf8(s, i);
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
  // Each word starts with one of these: most texts need no look at the words.
  if (s.size() <= 5 && std::string_view("~nNtTfFyYoO.+-<=").find(c) != std::string_view::npos) {
    for (std::string_view w : kWords) {
      if (s == w) return true;
    }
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
  // Each word starts with one of these, in lower case.
  if (s.size() <= 5 &&
      std::string_view("~ntfyo.+-")
              .find(static_cast<char>(std::tolower(static_cast<unsigned char>(s.front())))) !=
          std::string_view::npos) {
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
struct SimplePlainBytes {
  bool ok[256];
  constexpr SimplePlainBytes() : ok() {
    for (int c = 0; c < 256; ++c) {
      ok[c] =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          std::string_view(" _-./+=();~^$<>").find(static_cast<char>(c)) != std::string_view::npos;
    }
  }
};
constexpr SimplePlainBytes kSimplePlainBytes;

bool SimplePlain(std::string_view text) {
  if (text.empty() || text.back() == ' ') return false;
  const char first = text.front();
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
        (first >= '0' && first <= '9'))) {
    return false;
  }
  for (char c : text) {
    if (!kSimplePlainBytes.ok[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// Non-characters, which kControlEscapes writes as U+FFFD.
bool IsNonCharacter(char32_t c) { return (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF); }

// Writes the hex digits of `code`, `digits` of them, upper- or lower-case, at `at`.
char* WriteHex(char* at, unsigned code, int digits, bool upper) {
  const char* const hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int k = digits - 1; k >= 0; --k) *at++ = hex[(code >> (4 * k)) & 0xF];
  return at;
}

// Writes `prefix` ("\\x", "\\u" or "\\U") and the code's hex digits at `at`.
char* WriteNumeric(char* at, std::string_view prefix, unsigned code, int digits, bool upper) {
  at = std::copy(prefix.begin(), prefix.end(), at);
  return WriteHex(at, code, digits, upper);
}

// The short escapes of each kind, beyond \" \\ \n \t \r, which all have.
std::string_view ShortEscape(char32_t c, YamlQuoting::Escapes escapes) {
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
    case 0:
      return escapes == YamlQuoting::kControlEscapes ? "" : "\\0";
    case 0x08:
      return escapes == YamlQuoting::kHexEscapes ? "" : "\\b";
    case 0x0C:
      return escapes == YamlQuoting::kHexEscapes ? "" : "\\f";
    default:
      break;
  }
  if (escapes != YamlQuoting::kAllEscapes) return {};
  switch (c) {
    case 0x07:
      return "\\a";
    case 0x0B:
      return "\\v";
    case 0x1B:
      return "\\e";
    case 0x85:
      return "\\N";
    case 0x2028:
      return "\\L";
    case 0x2029:
      return "\\P";
    default:
      return {};
  }
}

// The longest form WriteEscape writes: "\U" and eight digits.
constexpr size_t kMaxEscape = 10;

// Writes at `at` the form of the character `cp`, which starts at a byte a double-quoted
// text cannot copy on sight (a control, DEL, a quote, a backslash, a byte above ASCII): its
// short escape, a numeric escape or U+FFFD. Returns the end of what it wrote, `at` itself
// for a character that stays as it is.
char* WriteEscape(char* at, const Utf8Char& cp, YamlQuoting::Escapes escapes) {
  const char32_t c = cp.code;
  const auto code = static_cast<unsigned>(c);
  if (cp.valid) {
    const std::string_view short_escape = ShortEscape(c, escapes);
    if (!short_escape.empty()) return std::copy(short_escape.begin(), short_escape.end(), at);
  }
  switch (escapes) {
    case YamlQuoting::kAllEscapes:
      if (!cp.valid) return WriteNumeric(at, "\\u", kReplacementChar, 4, true);
      if (IsOutputPrintable(c)) return at;
      if (c <= 0xFF) return WriteNumeric(at, "\\x", code, 2, true);
      if (c <= 0xFFFF) return WriteNumeric(at, "\\u", code, 4, true);
      return WriteNumeric(at, "\\U", code, 8, true);
    case YamlQuoting::kHexEscapes:
      if (cp.valid && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
        return WriteNumeric(at, "\\x", code, 2, false);
      }
      if (cp.valid && (c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF)) {
        return WriteNumeric(at, "\\u", code, 4, false);
      }
      return at;
    case YamlQuoting::kControlEscapes:
      if (!cp.valid || IsNonCharacter(c)) {
        // U+FFFD itself, in UTF-8.
        return std::copy_n("\xEF\xBF\xBD", 3, at);
      }
      if (c < 0x20 || (c >= 0x80 && c <= 0xA0)) return WriteNumeric(at, "\\x", code, 2, false);
      if (c == 0xFEFF) return WriteNumeric(at, "\\u", code, 4, false);
      return at;
  }
  return at;
}

// The bytes a double-quoted text does not copy on sight.
struct QuotedStops {
  bool stop[256];
  constexpr QuotedStops() : stop() {
    for (int c = 0; c < 256; ++c) stop[c] = c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
  }
};
constexpr QuotedStops kQuotedStops;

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
  // Each run up to a quote in one append, the quote doubled.
  for (size_t quote; (quote = text.find('\'')) != std::string_view::npos;) {
    out.append(text.substr(0, quote + 1));
    out.push_back('\'');
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out.push_back('\'');
}

// The text is copied in runs between the characters that need a look, each run and each
// escape with one append.
void AppendYamlDoubleQuoted(std::string& out, std::string_view text, YamlQuoting::Escapes escapes) {
  out.push_back('"');
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* run = begin;  // the start of the bytes not yet copied
  for (const char* p = begin;;) {
    p = begin + FindStop<'"', '\\'>(begin, static_cast<size_t>(p - begin), text.size(),
                                    [](unsigned char b) { return kQuotedStops.stop[b]; });
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p);
    const Utf8Char cp =
        byte < 0x80 ? Utf8Char{byte, 1, true} : DecodeUtf8(text, static_cast<size_t>(p - begin));
    char escape[kMaxEscape];
    const char* const escape_end = WriteEscape(escape, cp, escapes);
    p += cp.size;
    if (escape_end == escape) continue;  // kept as it is, in the run
    out.append(run, static_cast<size_t>(p - cp.size - run));
    out.append(escape, static_cast<size_t>(escape_end - escape));
    run = p;
  }
  out.append(run, static_cast<size_t>(end - run));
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
