// The run's styling as the entry decided it, for the writers that have no run in reach:
// lines written to a bare stream (PrintWarn), the prompts' lines and questions, the
// feedback line.
//
// The entry decides it once, when the run's flags are parsed (DecideRunSwitches,
// main/root_command.cc, from io::StylingOf of the root), and installs it here; a writer
// with its command or dependencies at hand asks the run itself (io::StylingOf,
// cli/terminal/command_styling.h). Until the entry installs one, nothing is styled:
//
//   out << term::StyledIf(term::RunStyling().On(term::Text::kLines, term::Stream::kStderr),
//                         text, {term::kYellow});
//
// A test installs the styling it needs (SetRunStyling) and puts back the one it found.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_STYLING_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_STYLING_H_

#include "cli/terminal/interactive/term/styling.h"

namespace quorix::cli::term {

/// The run's styling, as last installed; nothing styled before.
Styling RunStyling();
/// Installs the run's styling; the entry calls it as it decides.
void SetRunStyling(const Styling& styling);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_STYLING_H_
