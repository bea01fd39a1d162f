// The two ways a prompt ends without an answer, as error values every caller can test.
//
// The interrupt key (Ctrl+C) at a text prompt or selection list gives an error of kind
// PromptInterrupted whose text is "^C"; the end of the input (Ctrl+D on an empty line, a
// closed or exhausted input) gives PromptEndOfInput, "^D". The exit code is decided from
// the kinds when the run ends: 130 for the interrupt, 2 for the end of input, also when
// another error wraps them.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPT_ERRORS_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPT_ERRORS_H_

#include "base/error.h"

namespace quorix::cli::interactive {

/// The kind of the error of a prompt left with the interrupt key ("^C").
struct PromptInterrupted : ErrorKind {};
/// The kind of the error of a prompt whose input ended ("^D").
struct PromptEndOfInput : ErrorKind {};

/// The interrupt error: text "^C", kind PromptInterrupted.
Error NewPromptInterrupted();
/// The end-of-input error: text "^D", kind PromptEndOfInput.
Error NewPromptEndOfInput();

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPT_ERRORS_H_
