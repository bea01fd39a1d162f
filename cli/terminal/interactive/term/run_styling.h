// The run's styling as the entry decided it, for the writers the entry reaches with no
// command: the error report, the update offer without a command, the feedback line and
// the prompts of the version check's hooks.
//
// The entry decides it once, when the run's flags are parsed (DecideRunSwitches,
// main/root_command.cc, from io::StylingOf of the root), and installs it here; every other
// writer is handed its run's (io::StylingOf, cli/terminal/interactive/command_styling.h).
// Until the entry installs one, nothing is styled:
//
//   io::PrintError(std::cerr, term::RunStyling(), text);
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
