// The styling of a command's run: the one answer to "is this stream styled, for this kind
// of text?" (term::Styling) for the run a command belongs to.
//
// It is the run's record's (cli/core/run_record.h), decided once for the run and carried by
// the context of the run or showing of the command in progress (asked of a command with none,
// a fault of the program, as Command::GetContext is): the colour switch (--color, as parsed, or its
// default), NO_COLOR and TERM as the record read them, and which of the root's streams are
// terminals. Nothing is read again here: help before the flags are parsed, a warning line and a
// prompt all get that one answer. A command whose context carries no record (a test's) styles
// nothing by the switch or by its streams. A writer below the command is handed the answer by its
// caller, as an argument or in the run's dependencies.
//
//   const term::Styling& styling = io::StylingOf(cmd);
//   if (styling.On(term::Text::kOutput, term::Stream::kStdout)) ...
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_

#include <ostream>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/core/styling.h"

namespace quorix::cli::io {

/// The styling of the run `cmd` belongs to: its record's; see the file comment.
const term::Styling& StylingOf(const Command& cmd);
/// The styling of the run a step is handed: its record's.
const term::Styling& StylingOf(const CommandRun& run);

/// Whether `stream` is a terminal in the run of `ctx`: for the process's standard output
/// and error the answer the entry asked once and put there (cli/core/run_terminals.h), for
/// any other stream, or a context with none, the stream's own (a string stream: no).
bool IsTerminalIn(const Context& ctx, const std::ostream& stream);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_COMMAND_STYLING_H_
