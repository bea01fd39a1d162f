#include "cli/commands/ai/display/section.h"

#include <ostream>

#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::ai {

TabAligner Aligned(std::ostream& out) { return TabAligner(out, {.measure = &term::VisibleLength}); }

TabAligner Section(std::ostream& out, std::string_view title) {
  out << title << '\n';
  return Aligned(out);
}

void SectionRow(TabAligner& section, std::string_view label, std::string_view value) {
  section << "  " << label << "\t" << value << "\n";
}

}  // namespace quorix::cli::ai
