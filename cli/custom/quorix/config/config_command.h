// The `config` command: reads and changes single fields of the active profile in the
// configuration file (list, get, set, unset). Each subcommand loads the file itself, so
// --config, --profile and QUORIX_PROFILE choose the file and profile as everywhere else;
// no API call is made.
#ifndef QUORIX_CLI_CUSTOM_QUORIX_CONFIG_CONFIG_COMMAND_H_
#define QUORIX_CLI_CUSTOM_QUORIX_CONFIG_CONFIG_COMMAND_H_

#include <memory>
#include <string>

#include "cli/core/command.h"
#include "cli/internal/config/config.h"

namespace quorix::cli::custom {

/// The ready `config` group with `list`, `get`, `set` and `unset`.
std::unique_ptr<Command> NewConfigCommand();

/// The YAML listing of a profile as `config list` shows it: the record's keys in order,
/// empty ones left out, an inline private key as "**HIDDEN**"; "{}" for no values.
std::string ProfileListing(const config::Profile& profile);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_CUSTOM_QUORIX_CONFIG_CONFIG_COMMAND_H_
