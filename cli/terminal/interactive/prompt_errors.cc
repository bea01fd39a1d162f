#include "cli/terminal/interactive/prompt_errors.h"

namespace quorix::cli::interactive {

Error NewPromptInterrupted() { return Error::Of(PromptInterrupted{}, "^C"); }
Error NewPromptEndOfInput() { return Error::Of(PromptEndOfInput{}, "^D"); }

}  // namespace quorix::cli::interactive
