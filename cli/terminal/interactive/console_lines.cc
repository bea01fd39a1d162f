#include "cli/terminal/interactive/console_lines.h"

#include <ostream>

#include "base/environment.h"
#include "cli/terminal/interactive/global_switches.h"
#include "cli/terminal/interactive/term/color_choice.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

bool LinesColored() {
  return term::ColorOn(ProcessEnvironment(), {.color_switch = term::Follow(CurrentGlobalSwitches().color)});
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
