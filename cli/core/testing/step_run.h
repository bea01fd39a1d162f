// Test helper: a run of a command in progress, as a step of it is handed (CommandRun), for
// the tests of what a step hands its run to (prompts, printers, waits) without a command line:
//
//   StepRun step(cmd, testing_tree::RootContext());
//   Result<std::string> name = interactive::InputString(step.run, "Name", "");
#ifndef QUORIX_CLI_CORE_TESTING_STEP_RUN_H_
#define QUORIX_CLI_CORE_TESTING_STEP_RUN_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/core/line_run.h"

namespace quorix::cli::testing_tree {

/// A run of `cmd` in `ctx`, its flags parsed from `words` (a word that does not parse stops
/// the test program), and the view its steps get.
struct StepRun {
  StepRun(Command& cmd, Context ctx, const std::vector<std::string>& words = {})
      : line(cmd, std::move(ctx)), run(Parsed(line, words)) {}

  LineRun line;
  CommandRun run;

 private:
  static LineRun& Parsed(LineRun& line, const std::vector<std::string>& words) {
    if (Status s = line.ParseFlags(words); !s) {
      std::fprintf(stderr, "StepRun: %s\n", s.error().Message().c_str());
      std::abort();
    }
    return line;
  }
};

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_STEP_RUN_H_
