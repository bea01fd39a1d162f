#include "cli/commands/ai/display/section.h"

#include <ostream>

namespace quorix::cli::ai {

TabAligner Section(std::ostream& out, std::string_view title) {
  out << title << '\n';
  return TabAligner(out);
}

void SectionRow(TabAligner& section, std::string_view label, std::string_view value) {
  section << "  " << label << "\t" << value << "\n";
}

}  // namespace quorix::cli::ai
