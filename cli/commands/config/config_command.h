// The `config` command: reads and changes single fields of the active profile in the
// configuration file (list, get, set, unset). Each subcommand loads the file itself, so
// --config, --profile and QUORIX_PROFILE choose the file and profile as everywhere else;
// no API call is made.
#ifndef QUORIX_CLI_COMMANDS_CONFIG_CONFIG_COMMAND_H_
#define QUORIX_CLI_COMMANDS_CONFIG_CONFIG_COMMAND_H_

#include <memory>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/config/config.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/core/styling.h"
#include "cli/globals/global_options.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::custom {

/// The ready `config` group with `list`, `get`, `set` and `unset`.
std::unique_ptr<Command> NewConfigCommand();

/// What the subcommands run on.
struct ConfigDeps {
  vosdk::conn::CallContext ctx;
  RunIO io;
  /// The run's global flags: --config, --profile and --impersonate-service-account-id
  /// choose the file and profile.
  GlobalOptions globals;
  /// The run's logger, which the configuration's loading writes to.
  log::Logger logger;
  /// The run's styling (its record's), for the warning lines.
  term::Styling styling;
};

/// The arguments of `get` (`key`), `set` (`key`, `value`) and `unset` (`key`, no value).
struct ConfigFieldOptions {
  std::string key;
  std::string value;
};

/// `config list`: the active profile's ProfileListing on `io.out`.
Status RunConfigList(const ConfigDeps& deps);
/// `config get`: the field's value on a line of `io.out`, as stored when it is no terminal
/// (`globals.format->ToTerminal()`), its controls shown as text on a terminal.
Status RunConfigGet(const ConfigFieldOptions& options, const ConfigDeps& deps);
/// `config set` and `unset` (an empty value): changes the field and saves the file; warns
/// on `io.err` when the file then holds a private key others may read.
Status RunConfigSet(const ConfigFieldOptions& options, const ConfigDeps& deps);

/// The YAML listing of a profile as `config list` shows it: the record's keys in order,
/// empty ones left out, an inline private key as "**HIDDEN**"; "{}" for no values.
std::string ProfileListing(const config::Profile& profile);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_CONFIG_CONFIG_COMMAND_H_
