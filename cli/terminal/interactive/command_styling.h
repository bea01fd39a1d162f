// The styling of a command's run: the one answer to "is this stream styled, for this kind
// of text?" (term::Styling) for the run a command belongs to.
//
// It is made of what the run was handed, never of a process-wide value: the environment
// and the colour switch (--color, as parsed, or its default) its context carries
// (run_environment.h, run_globals.h), and whether the command's own output and error
// streams are terminals (IsTerminalIn). So it answers before the run's flags are parsed
// too (help), and for a test's command with string streams, nothing styled to them by
// their stream. A writer below the command is handed the answer by its caller, as an
// argument or in the run's dependencies.
//
//   const term::Styling styling = io::StylingOf(cmd);
//   if (styling.On(term::Text::kOutput, term::Stream::kStdout)) ...
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_

#include <ostream>

#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/core/styling.h"

namespace quorix::cli::io {

/// The styling of the run `cmd` belongs to; see the file comment.
term::Styling StylingOf(const Command& cmd);

/// Whether `stream` is a terminal in the run of `ctx`: for the process's standard output
/// and error the answer the entry asked once and put there (cli/core/run_terminals.h), for
/// any other stream, or a context with none, the stream's own (a string stream: no).
bool IsTerminalIn(const Context& ctx, const std::ostream& stream);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_
