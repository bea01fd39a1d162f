#include "cli/commands/ai/common/workload/wait_options.h"

#include <utility>

#include "cli/core/run_environment.h"
#include "cli/engine/wait_bounds.h"
#include "cli/operationwait/bounds.h"
#include "cli/terminal/interactive/command_styling.h"

namespace quorix::cli::ai {

std::vector<operationwait::Option> WorkloadWaitOptions(Command& cmd, const GlobalOptions& globals) {
  operationwait::Bounds bounds = operationwait::DefaultBounds(globals);
  bounds.notices = &cmd.ErrOrStderr();
  bounds.styling = io::StylingOf(cmd);
  bounds.resume = engine::ResumeCommandOf(cmd);
  bounds.vars = EnvironmentOf(cmd.GetContext());
  return {operationwait::WithColoring(globals.color),
          operationwait::WithStyling(io::StylingOf(cmd)),
          operationwait::WithBounds(std::move(bounds))};
}

}  // namespace quorix::cli::ai
