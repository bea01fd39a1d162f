// The hidden `docs` command: the command reference, the commands list, REST API
// navigation pages, the command tree for an assistant server and the telemetry command
// paths. Its subcommands carry hooks of their own, so they run without configuration,
// credentials or network.
#ifndef QUORIX_CLI_COMMANDS_DOCS_DOCS_COMMAND_H_
#define QUORIX_CLI_COMMANDS_DOCS_DOCS_COMMAND_H_

#include <memory>

#include "cli/core/command.h"

namespace quorix::cli::docs {

/// The `docs` group with generate, commands-list, mcp, rest-api and telemetry-commands.
std::unique_ptr<Command> NewDocsCommand();

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_DOCS_COMMAND_H_
