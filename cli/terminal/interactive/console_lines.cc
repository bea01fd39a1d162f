#include "cli/terminal/interactive/console_lines.h"

#include <ostream>

#include "cli/terminal/interactive/status_line.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

namespace {

// One line in `style` when `styling` colours lines on the error stream.
void Line(std::ostream& out, const term::Styling& styling, std::string_view text,
          const term::Style& style) {
  WriteOnCleanLine([&] {
    out << term::Paint(styling.On(term::Text::kLines, term::Stream::kStderr), text, style) << "\n";
    out.flush();
  });
}

}  // namespace

void WarnLine(std::ostream& out, const term::Styling& styling, std::string_view text) {
  Line(out, styling, text, {term::kYellow});
}

void ErrorLine(std::ostream& out, const term::Styling& styling, std::string_view text) {
  Line(out, styling, text, {term::kRed});
}

}  // namespace quorix::cli::interactive
