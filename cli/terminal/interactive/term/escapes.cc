#include "cli/terminal/interactive/term/escapes.h"

#include "base/environment.h"

namespace quorix::cli::term {

std::string CursorUp(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "A" : ""; }

std::string CursorColumn(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

bool AlternateScreenAllowed() {
  return !ProcessEnvironment().NonEmpty("QUORIX_NO_ALTERNATE_SCREEN");
}

}  // namespace quorix::cli::term
