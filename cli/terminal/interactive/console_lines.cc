#include "cli/terminal/interactive/console_lines.h"

#include <ostream>

#include "cli/terminal/interactive/status_line.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

std::string Colored(const term::Styling& styling, std::string_view text,
                    std::initializer_list<int> style) {
  return term::StyledIf(styling.On(term::Text::kLines, term::Stream::kStderr), text, style);
}

void WarnLine(std::ostream& out, const term::Styling& styling, std::string_view text) {
  WriteOnCleanLine([&] {
    out << Colored(styling, text, {term::kYellow}) << "\n";
    out.flush();
  });
}

void ErrorLine(std::ostream& out, const term::Styling& styling, std::string_view text) {
  WriteOnCleanLine([&] {
    out << Colored(styling, text, {term::kRed}) << "\n";
    out.flush();
  });
}

}  // namespace quorix::cli::interactive
