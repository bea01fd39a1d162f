#include "cli/commands/feedback/feedback_command.h"

#include <ostream>

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/app/feedback/feedback.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/terminal/console.h"

namespace quorix::cli::custom {

Status RunFeedbackDisable(const RunIO& io) {
  if (Status s = feedback::Disable(); !s) return s;
  std::ostream& out = *io.out;
  out << "Feedback suggestions disabled.\n";
  out.flush();
  out.clear();  // a failed write is no error of the run
  return Ok();
}

std::unique_ptr<Command> NewFeedbackCommand() {
  auto cmd = std::make_unique<Command>("feedback");
  cmd->SetShort("Send feedback about Quorix CLI");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) -> Status {
        return feedback::RunFeedbackCommand({.no_browser = deps.globals.no_browser},
                                            RunCallContext(c.GetContext()), deps.logger,
                                            CommandIO(c));
      },
      DepsNeed::kGlobalsOnly));

  auto disable = std::make_unique<Command>("disable");
  disable->SetShort("Disable Quorix CLI feedback suggestions");
  disable->SetArgsValidator(NoArgs);
  disable->SetRun(
      RunWithDeps([](CommandRun& c, Args, const Deps&) { return RunFeedbackDisable(CommandIO(c)); },
                  DepsNeed::kGlobalsOnly));
  cmd->AddCommand(std::move(disable));
  return cmd;
}

}  // namespace quorix::cli::custom
