#include "cli/terminal/interactive/term/escapes.h"

#include <cstdlib>

namespace quorix::cli::term {

std::string CursorUp(int n) { return n > 0 ? "\x1b[" + std::to_string(n) + "A" : ""; }

std::string CursorColumn(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

bool AlternateScreenAllowed() {
  const char* v = std::getenv("QUORIX_NO_ALTERNATE_SCREEN");
  return v == nullptr || *v == '\0';
}

}  // namespace quorix::cli::term
