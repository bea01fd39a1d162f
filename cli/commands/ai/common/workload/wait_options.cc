#include "cli/commands/ai/common/workload/wait_options.h"

#include <utility>

#include "cli/core/command_run.h"
#include "cli/engine/wait_bounds.h"
#include "cli/operationwait/bounds.h"

namespace quorix::cli::ai {

std::vector<operationwait::Option> WorkloadWaitOptions(const CommandRun& cmd,
                                                       const GlobalOptions& globals) {
  // The command's bounds but the total: its own --timeout is not the wait's.
  operationwait::Bounds bounds = engine::WaitBoundsOf(cmd, globals);
  bounds.total.reset();
  return {operationwait::WithColoring(bounds.styling.color_switch),
          operationwait::WithStyling(bounds.styling), operationwait::WithBounds(std::move(bounds))};
}

}  // namespace quorix::cli::ai
