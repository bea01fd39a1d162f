#include "cli/app/deps/run_with_deps.h"

#include <memory>
#include <utility>

namespace quorix::cli {

RunFunc RunWithDeps(DepsRun run) {
  return [run = std::move(run)](Command& cmd, Args args) -> Status {
    Result<std::shared_ptr<Deps>> deps = GetDepsFromContext(cmd.GetContext());
    if (!deps) return Fail(std::move(deps).error());
    // The context owns them for the whole run; the copy keeps them should the run set
    // another context on its command.
    const std::shared_ptr<Deps> held = *std::move(deps);
    return run(cmd, args, *held);
  };
}

}  // namespace quorix::cli
