// A group of the generated tree: its word as use line, no texts, no positional arguments,
// the annotation quorix_behavior = remove_if_no_child_commands, and a run action that
// shows its help. The engine's version, resource and operation groups and the generated
// root's service groups are all of this kind, so the removal pass treats them alike.
#ifndef QUORIX_CLI_ENGINE_NEW_GROUP_H_
#define QUORIX_CLI_ENGINE_NEW_GROUP_H_

#include <memory>
#include <string_view>

#include "cli/core/command.h"

namespace quorix::cli::engine {

/// A group named `name` with the settings of the generated groups.
std::unique_ptr<Command> NewGroup(std::string_view name);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_NEW_GROUP_H_
