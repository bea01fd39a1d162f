// The hand-written commands that recipes attach to resource groups, by name. A recipe
// names the command ("compute instance logs") and its place; the entry registers each
// command's builder before the tree is built, from the rows of its table of groups
// (main/groups.cc), so the generated packages never include the hand-written commands
// above them.
//
//   engine::RegisterAttachedCommand(kInstanceLogsCommand, &NewInstanceLogsCommand);
#ifndef QUORIX_CLI_ENGINE_ATTACHED_COMMANDS_H_
#define QUORIX_CLI_ENGINE_ATTACHED_COMMANDS_H_

#include <memory>
#include <string_view>

#include "cli/core/command.h"

namespace quorix::cli::engine {

/// Builds one hand-written command.
using AttachedCommandBuilder = std::unique_ptr<Command> (*)();

/// Records the builder of the command that recipes attach as `name` (a later one for the
/// same name replaces it). `name` must outlive the process, as a literal does.
void RegisterAttachedCommand(std::string_view name, AttachedCommandBuilder build);

/// The builder registered as `name`; null when none is (a tree built without the entry
/// has no hand-written commands).
AttachedCommandBuilder FindAttachedCommand(std::string_view name);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_ATTACHED_COMMANDS_H_
