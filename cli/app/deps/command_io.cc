#include "cli/app/deps/command_io.h"

#include <iostream>
#include <memory>

#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/runtime/statefile/state_file.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/terminal_prompter.h"

namespace quorix::cli {
namespace {

RunIO StreamsIO(std::istream& in, std::ostream& out, std::ostream& err, const Environment& env,
                const term::Styling& styling) {
  return RunIO{
      .in = &in,
      .out = &out,
      .err = &err,
      .now = [] { return statefile::Now(); },
      .interactive = [env] { return io::IsInputOutputTerminal() && !io::IsCI(env); },
      .prompter = std::make_shared<interactive::TerminalPrompter>(in, out, styling),
      .env = env,
  };
}

}  // namespace

RunIO ProcessIO(const RunRecord& run, const Environment& env) {
  return StreamsIO(run.In(), run.Out(), run.Err(), env, run.styling);
}

RunIO CommandIO(const CommandRun& run) {
  return StreamsIO(run.InOrStdin(), run.OutOrStdout(), run.ErrOrStderr(),
                   EnvironmentOf(run.GetContext()), io::StylingOf(run));
}

}  // namespace quorix::cli
