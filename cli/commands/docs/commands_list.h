// The list of every command with its flag names, for tools that check or index the
// command line: one YAML document, one JSON line, or an indented text listing.
#ifndef QUORIX_CLI_COMMANDS_DOCS_COMMANDS_LIST_H_
#define QUORIX_CLI_COMMANDS_DOCS_COMMANDS_LIST_H_

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::docs {

struct CommandsListOptions {
  /// Commands named "inner" and what is below them.
  bool with_inner = false;
  /// Deprecation marks of commands and flags.
  bool with_deprecated = false;
  /// Hidden flags.
  bool with_hidden = false;
};

/// The list of the tree of `cmd` (always from its root) in `format` ("yaml", "json" or
/// "text"; any other kind is refused with "%s format is not supported"). Flag-name
/// normalisation is off while it runs. A write failure of `out` is reported.
Status PrintCommandsList(Command& cmd, std::ostream& out, const CommandsListOptions& options,
                         std::string_view format);

/// The record of one command and what is below it; null when left out ("inner").
Result<nlohmann::ordered_json> CollectCommand(Command& cmd, const CommandsListOptions& options);

/// The command's flag aliases (alias → flag); the annotation checked against its flags.
Result<std::map<std::string, std::string>> CollectAliases(Command& cmd);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_COMMANDS_LIST_H_
