// RunInternals: the run itself and its tree as one that may change, for the core's own steps
// that show or complete another command within their run (the `help` command, the completion
// request: a help shown within a run is a showing of that run, line_run.h), and the command
// run, for the core's readers of the line that reached it (typed_path.h). Its members are
// private: only the functions it names as friends reach them, so no other step gets past its
// CommandRun.
#ifndef QUORIX_CLI_CORE_RUN_INTERNALS_H_
#define QUORIX_CLI_CORE_RUN_INTERNALS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command_run.h"

namespace quorix::cli {

class RunInternals {
 private:
  friend std::unique_ptr<Command> NewHelpCommand(std::string_view program);
  friend std::unique_ptr<Command> NewCompleteRequestCommand();
  friend std::string_view CalledAs(const CommandRun& run);
  friend std::string TypedPath(const CommandRun& run);
  friend std::vector<const Command*> AliasesPassed(const CommandRun& run);

  // The run `run` views.
  static const LineRun& Line(const CommandRun& run);
  // The top of the run's tree, as its owner holds it.
  static Command& Root(const CommandRun& run);
  // The command run, as a reader holds it.
  static const Command& Ran(const CommandRun& run);
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_INTERNALS_H_
