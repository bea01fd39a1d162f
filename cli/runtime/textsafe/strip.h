// Texts that come from a server (warnings, error messages) are printed as data: control
// characters and terminal escape sequences in them could move the cursor, rewrite the
// screen, set the window title or hide text from the reader.
#ifndef QUORIX_CLI_RUNTIME_TEXTSAFE_STRIP_H_
#define QUORIX_CLI_RUNTIME_TEXTSAFE_STRIP_H_

#include <string>
#include <string_view>

namespace quorix::cli::textsafe {

/// `text` without escape sequences (CSI, OSC, DCS and the other ESC forms), without the
/// controls a terminal acts on (base/terminal_control.h: C0, DEL, C1, the bidirectional
/// controls); line breaks and tabs stay. Invalid UTF-8 bytes stay as they are: they are
/// not controls.
std::string StripControlSequences(std::string_view text);

}  // namespace quorix::cli::textsafe

#endif  // QUORIX_CLI_RUNTIME_TEXTSAFE_STRIP_H_
