#include "cli/commands/update/update_command.h"

#include <ostream>

#include "base/null_stream.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/app/selfupdate/update.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/executable_path.h"
#include "cli/core/run_record.h"
#include "cli/terminal/console.h"

namespace quorix::cli::custom {
std::unique_ptr<Command> NewUpdateCommand() {
  auto cmd = std::make_unique<Command>("update");
  cmd->SetShort("Update Quorix CLI");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) {
        const log::Logger& logger = deps.logger;
        const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
        const RunIO io = CommandIO(c);
        selfupdate::UpdateEnv env;
        env.check.vars = io.env;
        return RunUpdate({.io = io,
                          // The run's answer, asked once by the entry.
                          .output_terminal =
                              [terminal = RunRecordOf(c.GetContext()).styling.stdout_terminal] {
                                return terminal;
                              },
                          .update =
                              [&](std::ostream& out, std::ostream& err) {
                                return selfupdate::Update(ctx, logger, out, err, ExecutablePath(),
                                                          /*force=*/true, env);
                              }});
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

Status RunUpdate(const UpdateDeps& deps) {
  // The spinner and Homebrew's output only on a terminal; the result line always.
  NullStream discard;
  std::ostream& out = deps.output_terminal() ? *deps.io.out : discard;
  auto message = deps.update(out, *deps.io.err);
  if (!message) return Fail(message.error());
  (void)io::WriterPrintln(*deps.io.out, *message);
  return Ok();
}

}  // namespace quorix::cli::custom
