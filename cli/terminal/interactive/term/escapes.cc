#include "cli/terminal/interactive/term/escapes.h"

#include <cctype>

#include "base/environment.h"
#include "base/text.h"

namespace quorix::cli::term {

std::string CursorUp(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "A" : ""; }

std::string CursorColumn(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

bool AlternateScreenAllowed(const Environment& env) {
  const std::string value = env.Value("QUORIX_NO_ALTERNATE_SCREEN");
  return value != "1" && !EqualFoldAscii(value, "true");
}

}  // namespace quorix::cli::term
