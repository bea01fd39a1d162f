#include "cli/app/deps/run_with_deps.h"

#include <memory>
#include <utility>

#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/globals/run_globals.h"

namespace quorix::cli {

RunFunc RunWithDeps(DepsRun run, DepsNeed need) {
  if (need == DepsNeed::kGlobalsOnly) {
    return [run = std::move(run)](CommandRun& cmd, Args args) -> Status {
      // A copy: the run's flags stay as they were when it started.
      Deps deps;
      deps.globals = GlobalsOf(cmd.GetContext());
      deps.env = EnvironmentOf(cmd.GetContext());
      deps.writer = &cmd.ErrOrStderr();
      // The run's logger (of --debug) and styling, as its record decided them.
      const RunRecord& record = RunRecordOf(cmd.GetContext());
      deps.logger = record.logger.Get();
      deps.styling = record.styling;
      return run(cmd, args, deps);
    };
  }
  return [run = std::move(run)](CommandRun& cmd, Args args) -> Status {
    Result<std::shared_ptr<Deps>> deps = GetDepsFromContext(cmd.GetContext());
    if (!deps) return Fail(std::move(deps).error());
    // The run's context owns them; the copy keeps them whatever the run makes of its
    // context meanwhile (LineRun::Extend: a profile it chooses, SelectProfile).
    const std::shared_ptr<Deps> held = *std::move(deps);
    return run(cmd, args, *held);
  };
}

}  // namespace quorix::cli
