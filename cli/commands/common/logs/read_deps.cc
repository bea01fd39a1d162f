#include "cli/commands/common/logs/read_deps.h"

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/globals/global_options.h"
#include "cli/terminal/console.h"

namespace quorix::cli::logs {

OutputOptions OutputOptionsOf(Command& cmd) {
  OutputOptions output;
  output.format = *Globals().format;
  const flags::Flag* format = cmd.Flags().Lookup("format");
  if (format != nullptr && format->Changed()) output.form = Globals().format->Kind();
  return output;
}

ReadDeps ReadDepsOf(const Command& cmd, std::shared_ptr<::o11y::lokiapi::Invoker> client) {
  ReadDeps deps;
  deps.client = std::move(client);
  deps.ctx = RunCallContext(cmd.GetContext());
  deps.io = CommandIO(cmd);
  deps.color = [] { return !io::NoColor(); };
  return deps;
}

}  // namespace quorix::cli::logs
