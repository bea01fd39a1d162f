#include "cli/runtime/textsafe/strip.h"

#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix::cli::textsafe {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
// The lead byte of the bidirectional controls (U+202A to U+202E, U+2066 to U+2069).
constexpr unsigned char kBidiLead = 0xe2;

// Whether a bidirectional control starts at `s[i]`, a kBidiLead byte.
bool StartsBidiControl(std::string_view s, size_t i) {
  const Utf8Char u = DecodeUtf8(s, i);
  return u.valid && IsBidiControl(u.code);
}

// The position after a control string (OSC, DCS, SOS, PM, APC) that starts at `i`: it
// ends with BEL, ESC \ or the 8-bit string terminator, or with the text.
size_t SkipControlString(std::string_view s, size_t i) {
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == kBel) return i + 1;
    if (c == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
    if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x9c) return i + 2;
    ++i;
  }
  return i;
}

// The position after the parameters, intermediates and final byte of a CSI sequence
// whose body starts at `i`.
size_t SkipCsi(std::string_view s, size_t i) {
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    ++i;
    if (c >= 0x40 && c <= 0x7e) return i;
    if (c < 0x20 || c > 0x3f) {
      // Not a parameter or intermediate byte: the sequence is broken; it ends here.
      return c < 0x20 ? i - 1 : i;
    }
  }
  return i;
}

bool StartsString(unsigned char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

}  // namespace

std::string StripControlSequences(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // A run of bytes kept as they are, copied at once (help pages are tens of kilobytes).
    size_t run = i;
    while (run < s.size()) {
      const auto b = static_cast<unsigned char>(s[run]);
      if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f) break;
      if (b == 0xc2) {
        // U+00A0 to U+00BF are text; the C1 controls (U+0080 to U+009F) and a lead byte
        // without its continuation are for the checks below.
        if (run + 1 >= s.size()) break;
        const auto next = static_cast<unsigned char>(s[run + 1]);
        if (next < 0xa0 || next > 0xbf) break;
        run += 2;
        continue;
      }
      if (b == kBidiLead && StartsBidiControl(s, run)) break;
      ++run;
    }
    out.append(s.data() + i, run - i);
    i = run;
    if (i >= s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == kEsc) {
      if (i + 1 >= s.size()) break;
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next == '[') {
        i = SkipCsi(s, i + 2);
      } else if (StartsString(next)) {
        i = SkipControlString(s, i + 2);
      } else {
        // nF sequences: intermediates, then one final byte.
        i += 1;
        while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 &&
               static_cast<unsigned char>(s[i]) <= 0x2f)
          ++i;
        if (i < s.size()) ++i;
      }
      continue;
    }
    if (c == 0xc2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {  // a C1 control as a code point
        if (next == 0x9b) {
          i = SkipCsi(s, i + 2);
        } else if (next == 0x9d || next == 0x90 || next == 0x98 || next == 0x9e || next == 0x9f) {
          i = SkipControlString(s, i + 2);
        } else {
          i += 2;
        }
        continue;
      }
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
      ++i;
      continue;
    }
    if (c == kBidiLead && StartsBidiControl(s, i)) {
      i += 3;
      continue;
    }
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

}  // namespace quorix::cli::textsafe
