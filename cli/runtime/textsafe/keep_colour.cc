#include "cli/runtime/textsafe/keep_colour.h"

#include "base/quote.h"

namespace quorix::cli::textsafe {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kColourReset = "\x1b[0m";

// The position after the SGR sequence at `i` (an ESC), or npos when none starts there.
size_t SgrEnd(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || s[i + 1] != '[') return std::string_view::npos;
  for (size_t j = i + 2; j < s.size(); ++j) {
    const char c = s[j];
    if (c == 'm') return j + 1;
    if ((c < '0' || c > '9') && c != ';' && c != ':') break;
  }
  return std::string_view::npos;
}

}  // namespace

std::string EscapeControlsKeepingColour(std::string_view text) {
  if (text.find(kEscape) == std::string_view::npos) return EscapeControls(text);
  std::string out;
  out.reserve(text.size() + kColourReset.size());
  size_t copied = 0;  // the start of what is not in `out` yet
  bool kept = false;
  for (size_t i = text.find(kEscape); i != std::string_view::npos; i = text.find(kEscape, i)) {
    const size_t end = SgrEnd(text, i);
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    // An ESC is never inside a UTF-8 sequence: the pieces between escape as the whole would.
    out += EscapeControls(text.substr(copied, i - copied));
    out.append(text.substr(i, end - i));
    kept = true;
    copied = i = end;
  }
  out += EscapeControls(text.substr(copied));
  if (kept) out += kColourReset;
  return out;
}

}  // namespace quorix::cli::textsafe
