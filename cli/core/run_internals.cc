#include "cli/core/run_internals.h"

#include "cli/core/command.h"
#include "cli/core/line_run.h"

namespace quorix::cli {

const LineRun& RunInternals::Line(const CommandRun& run) { return *run.run_; }

Command& RunInternals::Root(const CommandRun& run) { return run.command().Root(); }

const Command& RunInternals::Ran(const CommandRun& run) { return run.command(); }

}  // namespace quorix::cli
