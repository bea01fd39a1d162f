// The default pre-run and post-run that nearly every command gets at start-up: the
// pre-run builds the run's dependencies once and stores them in the command's context;
// the post-run runs only after a successful run function.
#ifndef QUORIX_MAIN_COMMAND_HOOKS_H_
#define QUORIX_MAIN_COMMAND_HOOKS_H_

#include "base/result.h"
#include "cli/app/updatecheck/update_checker.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "main/tree_passes.h"

namespace quorix::entry {

/// One per command; only the hooks of the command that runs do any work.
class CommandHooks {
 public:
  Status DefaultPreRunE(cli::CommandRun& cmd, cli::Args args);
  void DefaultPostRun(cli::CommandRun& cmd, cli::Args args);

 private:
  cli::updatecheck::UpdateChecker update_checker_;
};

/// The hooks of a new CommandHooks, for the tree pass that installs them.
startup::DefaultHooks NewDefaultHooks();

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_COMMAND_HOOKS_H_
