// Yes/no questions: plain line reads that work on any input.
//
// The question is written as "<question> [Y/n]: " (default yes) or "<question> [y/N]: "
// (default no), in bold where the run's styling answers emphasis (the colour switch): a
// command's questions ask its run (io::StylingOf), the others are handed it. The answer is
// one line, trimmed and lower-cased: empty takes the default, "y" or "yes" is yes, "n" or "no" is
// no; anything else writes "Please choose one of: y, yes, n, no." and asks again. When the input
// ends (also after a partial line), the answer is no and the error is the end-of-input
// error "^D". The terminal stays in its line mode, so the interrupt key is no input here: it
// ends the process the usual way.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_CONFIRM_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_CONFIRM_H_

#include <chrono>
#include <iosfwd>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/styling.h"

namespace quorix::cli::interactive {

/// Asks `question` on `out`, styled as `styling` answers, and reads the answer from `in`;
/// see the file comment. Errors (the answer is then no): the end-of-input error, a failed
/// write or read.
Result<bool> ReadConfirmation(std::istream& in, std::ostream& out, const term::Styling& styling,
                              std::string_view question, bool default_yes);

/// ReadConfirmation over the command's input and output; a failed question answers no.
bool Confirm(const CommandRun& cmd, std::string_view question, bool default_yes);

/// ReadConfirmation over `in` and `out`, styled as `styling` answers, with a time limit, in
/// the run's context `ctx`. A limit of zero or less waits without limit (and reports the question's
/// error). Otherwise the first of three ends the question: the answer (and
/// its error); the run's context being cancelled ("command context is done: %w"); the
/// limit passing ("confirmation timed out after %s", with the limit as duration text). Both
/// of the latter answer no; the pending read is stopped before returning.
Result<bool> ConfirmWithTimeout(const Context& ctx, std::istream& in, std::ostream& out,
                                const term::Styling& styling, std::string_view question,
                                bool default_yes, std::chrono::nanoseconds limit);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_CONFIRM_H_
