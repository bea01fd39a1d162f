#include "cli/terminal/interactive/term/escapes.h"

#include <algorithm>
#include <cctype>

#include "base/environment.h"

namespace quorix::cli::term {

std::string CursorUp(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "A" : ""; }

std::string CursorColumn(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

bool AlternateScreenAllowed(const Environment& env) {
  std::string value = env.Value("QUORIX_NO_ALTERNATE_SCREEN");
  std::ranges::transform(value, value.begin(), [](unsigned char c) { return std::tolower(c); });
  return value != "1" && value != "true";
}

}  // namespace quorix::cli::term
