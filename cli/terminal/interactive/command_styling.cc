#include "cli/terminal/interactive/command_styling.h"

#include "cli/core/run_environment.h"
#include "cli/globals/run_globals.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::io {

term::Styling StylingOf(const Command& cmd) {
  return term::Styling::Of(EnvironmentOf(cmd.GetContext()), GlobalsOf(cmd.GetContext()).color,
                           term::IsTerminalStream(cmd.OutOrStdout()),
                           term::IsTerminalStream(cmd.ErrOrStderr()));
}

}  // namespace quorix::cli::io
