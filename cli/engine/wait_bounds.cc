#include "cli/engine/wait_bounds.h"

#include <utility>

#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/terminal/interactive/command_styling.h"

namespace quorix::cli::engine {

std::string ResumeCommandOf(const CommandRun& cmd) {
  if (!cmd.HasParent()) return "";
  // Names hold no blank: the path's last two names are the parent's and the command's.
  std::string path = cmd.CommandPath();
  if (path.ends_with(" operation wait")) return path;
  return cmd.PathFromParent({"operation", "wait"}).value_or("");
}

operationwait::Bounds WaitBoundsOf(const CommandRun& cmd, const GlobalOptions& globals) {
  operationwait::Bounds bounds = operationwait::DefaultBounds(globals);
  // --timeout bounds the whole wait only when given: its default is a single call's.
  if (cmd.RunFlags().Changed("timeout")) bounds.total = globals.timeout;
  bounds.notices = &cmd.ErrOrStderr();
  bounds.styling = io::StylingOf(cmd);
  bounds.resume = ResumeCommandOf(cmd);
  bounds.vars = EnvironmentOf(cmd.GetContext());
  return bounds;
}

std::vector<operationwait::Option> WaitOptionsOf(const CommandRun& cmd,
                                                 const GlobalOptions& globals) {
  operationwait::Bounds bounds = WaitBoundsOf(cmd, globals);
  return {operationwait::WithWriter(cmd.OutOrStdout()),
          operationwait::WithColoring(bounds.styling.color_switch),
          operationwait::WithStyling(bounds.styling), operationwait::WithBounds(std::move(bounds))};
}

}  // namespace quorix::cli::engine
