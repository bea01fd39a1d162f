// A titled section of a readable view:
//
//   Job:
//     ID:       aijob-e00abc
//     Created:  5 minutes ago
//
// The title goes straight to the output; the rows go through a TabAligner, so the values
// of one section start two columns past its longest label once the section is flushed.
// The views' cells hold colours: they are measured as the terminal shows them.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_SECTION_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_SECTION_H_

#include <iosfwd>
#include <string_view>

#include "cli/output/tablewriter/tab_aligner.h"

namespace quorix::cli::ai {

using io::tablewriter::TabAligner;

/// An aligner over `out` whose widths leave out escape sequences (term::VisibleLength).
TabAligner Aligned(std::ostream& out);

/// Writes `title` and a line break to `out`; returns the aligner of the section's rows
/// over `out`, which the caller flushes when the section ends.
TabAligner Section(std::ostream& out, std::string_view title);

/// Adds the row "  <label>\t<value>\n" to a section.
void SectionRow(TabAligner& section, std::string_view label, std::string_view value);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_SECTION_H_
