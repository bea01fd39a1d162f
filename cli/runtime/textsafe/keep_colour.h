// Log lines an application wrote for a terminal often carry its own colours. Shown on a
// terminal they keep those colours, as `less -R` keeps them, while every other control of
// the line shows as text: nothing in a line can move the cursor, clear the screen, set the
// window title or the clipboard.
#ifndef QUORIX_CLI_RUNTIME_TEXTSAFE_KEEP_COLOUR_H_
#define QUORIX_CLI_RUNTIME_TEXTSAFE_KEEP_COLOUR_H_

#include <string>
#include <string_view>

namespace quorix::cli::textsafe {

/// `text` as EscapeControls (base/quote.h) shows it, but for its colour sequences (SGR:
/// ESC [, parameters of digits, ';' and ':', then 'm'), which stay as they are. A text that
/// kept one ends with the reset ESC [0m, so that its colour stops with it.
std::string EscapeControlsKeepingColour(std::string_view text);

}  // namespace quorix::cli::textsafe

#endif  // QUORIX_CLI_RUNTIME_TEXTSAFE_KEEP_COLOUR_H_
