// The `profile` group: shows, lists, activates, deletes, creates and updates the named
// profiles of the configuration file. Its commands build no run dependencies; each loads
// the configuration itself, so --config and --profile apply as everywhere else.
#ifndef QUORIX_CLI_COMMANDS_PROFILE_PROFILE_COMMAND_H_
#define QUORIX_CLI_COMMANDS_PROFILE_PROFILE_COMMAND_H_

#include <functional>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/config/config.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/globals/global_options.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::custom {

/// The ready `profile` group with active, activate, current, create, update, list and
/// delete.
std::unique_ptr<Command> NewProfileCommand();

/// What the group's small commands run on.
struct ProfileDeps {
  vosdk::conn::CallContext ctx;
  RunIO io;
  /// The run's global flags: --config and --profile choose the file and profile.
  GlobalOptions globals;
  /// The run's logger, which the configuration's loading writes to.
  log::Logger logger;
  /// Told the profile a change names, for what follows the run: the error report's hints
  /// name it (SelectProfile, in the command's run, in the program).
  std::function<void(std::string name)> select_profile = [](std::string) {};
};

/// `profile active`, `current` and `list`: names on lines of `io.out`, as stored when it is
/// no terminal (`globals.format->ToTerminal()`), but that a listed name's line break shows
/// as \n; on a terminal their controls show as text.
Status RunProfileActive(const ProfileDeps& deps);
Status RunProfileCurrent(const ProfileDeps& deps);
Status RunProfileList(const ProfileDeps& deps);

/// What `activate` or `delete` does to the named profile, and the words of its messages.
struct ProfileChange {
  std::string verb;  // "activate"
  std::string done;  // "activated"
  std::function<Status(vosdk::config::Config& cfg, const std::string& name)> apply;
};
ProfileChange ActivateChange();
ProfileChange DeleteChange();

struct ProfileChangeOptions {
  /// The argument; --profile may only repeat it.
  std::string name;
  ProfileChange change;
};

/// `profile activate` and `delete`: applies the change, saves, and says so on `io.out`.
Status RunProfileChange(const ProfileChangeOptions& options, const ProfileDeps& deps);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_PROFILE_PROFILE_COMMAND_H_
