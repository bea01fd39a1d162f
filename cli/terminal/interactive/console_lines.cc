#include "cli/terminal/interactive/console_lines.h"

#include <cstdlib>
#include <ostream>

#include "cli/terminal/interactive/global_switches.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

bool LinesColored() {
  const char* no_color = std::getenv("NO_COLOR");
  return CurrentGlobalSwitches().color && (no_color == nullptr || *no_color == '\0');
}

std::string Colored(std::string_view text, std::initializer_list<int> style) {
  return LinesColored() ? term::Styled(text, style) : std::string(text);
}

void WarnLine(std::ostream& out, std::string_view text) {
  out << Colored(text, {term::kYellow}) << "\n";
  out.flush();
}

void ErrorLine(std::ostream& out, std::string_view text) {
  out << Colored(text, {term::kRed}) << "\n";
  out.flush();
}

}  // namespace quorix::cli::interactive
