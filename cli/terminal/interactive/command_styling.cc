#include "cli/terminal/interactive/command_styling.h"

#include <unistd.h>

#include "cli/core/command_run.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::io {

namespace {

bool IsTerminal(const StandardTerminals* standard, const std::ostream& stream) {
  const int fd = term::StreamFd(stream);
  if (standard != nullptr) {
    if (fd == STDOUT_FILENO) return standard->out;
    if (fd == STDERR_FILENO) return standard->err;
  }
  return term::IsTerminalFd(fd);
}

}  // namespace

bool IsTerminalIn(const Context& ctx, const std::ostream& stream) {
  return IsTerminal(StandardTerminalsOf(ctx), stream);
}

const term::Styling& StylingOf(const Command& cmd) { return RunRecordOf(cmd.GetContext()).styling; }

const term::Styling& StylingOf(const CommandRun& run) {
  return RunRecordOf(run.GetContext()).styling;
}

}  // namespace quorix::cli::io
