// The `update` command: replaces the running executable with the newest published
// version (through Homebrew for a Homebrew installation).
#ifndef QUORIX_CLI_COMMANDS_UPDATE_UPDATE_COMMAND_H_
#define QUORIX_CLI_COMMANDS_UPDATE_UPDATE_COMMAND_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"

namespace quorix::cli::custom {

/// The ready `update` command. It needs no configuration; the tree passes give it no
/// default hooks, so it starts no background version check.
std::unique_ptr<Command> NewUpdateCommand();

struct UpdateDeps {
  RunIO io;
  /// Whether standard output is a terminal: the spinner and Homebrew's output show only
  /// there.
  std::function<bool()> output_terminal;
  /// Updates the running executable, writing progress to `out` and notes to `err`; the
  /// result line (selfupdate::Update in the program).
  std::function<Result<std::string>(std::ostream& out, std::ostream& err)> update;
};

/// Runs the update and prints its result line on `io.out`.
Status RunUpdate(const UpdateDeps& deps);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_UPDATE_UPDATE_COMMAND_H_
