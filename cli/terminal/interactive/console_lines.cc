#include "cli/terminal/interactive/console_lines.h"

#include <ostream>

#include "cli/terminal/interactive/term/run_styling.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

bool LinesColored() { return term::RunStyling().On(term::Text::kLines, term::Stream::kStderr); }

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
