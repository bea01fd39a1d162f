#include "cli/commands/common/logs/read_deps.h"

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/command_styling.h"

namespace quorix::cli::logs {

OutputOptions OutputOptionsOf(const CommandRun& cmd, const io::OutputFormat& format) {
  OutputOptions output;
  output.format = format;
  const flags::Flag* given = cmd.RunFlags().Lookup("format");
  if (given != nullptr && given->Changed()) output.form = format.Kind();
  return output;
}

ReadDeps ReadDepsOf(const CommandRun& cmd, std::shared_ptr<::o11y::lokiapi::Client> client) {
  ReadDeps deps;
  deps.client = std::move(client);
  deps.ctx = RunCallContext(cmd.GetContext());
  deps.io = CommandIO(cmd);
  deps.styling = io::StylingOf(cmd);
  return deps;
}

}  // namespace quorix::cli::logs
