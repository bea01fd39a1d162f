#include "cli/terminal/interactive/term/escapes.h"

#include "base/environment.h"

namespace quorix::cli::term {

std::string CursorUp(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "A" : ""; }

std::string CursorColumn(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

bool AlternateScreenAllowed() {
  // The terminal views (pickers, paged lists) are started from below any run: they read
  // the environment the entry installed.
  return !ProcessEnvironment().NonEmpty("QUORIX_NO_ALTERNATE_SCREEN");
}

}  // namespace quorix::cli::term
