// The `version` command: prints the tool's version, or with --full the whole version line.
#ifndef QUORIX_CLI_COMMANDS_VERSION_VERSION_COMMAND_H_
#define QUORIX_CLI_COMMANDS_VERSION_VERSION_COMMAND_H_

#include <functional>
#include <memory>

#include "base/result.h"
#include "cli/app/version/version.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::custom {

/// The ready `version` command. It needs no configuration and makes no call; a build
/// without a valid version prints "unknown" and fails with "Unknown version".
std::unique_ptr<Command> NewVersionCommand();

/// The same command over another source of the version (tests give a build without one).
std::unique_ptr<Command> NewVersionCommandWith(
    std::function<version::VersionText(bool full)> source);

struct VersionOptions {
  /// --full: the whole version line.
  bool full = false;
};

/// Binds --full to `options`.
void AddVersionFlags(flags::FlagSet& fs, VersionOptions& options);

struct VersionDeps {
  /// version::Version in the program.
  std::function<version::VersionText(bool full)> source;
  RunIO io;
};

/// Prints the version text on `io.out`, then fails with the source's error if it had one.
Status RunVersion(const VersionOptions& options, const VersionDeps& deps);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_VERSION_VERSION_COMMAND_H_
