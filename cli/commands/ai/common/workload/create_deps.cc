#include "cli/commands/ai/common/workload/create_deps.h"

#include "cli/app/deps/command_io.h"
#include "cli/commands/ai/common/format_given.h"
#include "cli/commands/ai/common/workload/wait_options.h"
#include "cli/core/command_run.h"

namespace quorix::cli::ai {

CreateDeps CreateDepsOf(const CommandRun& cmd, const Deps& deps) {
  CreateDeps create;
  create.sdk = deps.sdk;
  create.ctx = RunCallContext(cmd.GetContext());
  create.format = GivenFormat(cmd, deps.globals.format);
  create.io = CommandIO(cmd);
  create.wait = WorkloadWaitOptions(cmd, deps.globals);
  create.styling = deps.styling;
  return create;
}

}  // namespace quorix::cli::ai
