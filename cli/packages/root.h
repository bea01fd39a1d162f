// The generated half of the command tree above the version groups: the root group
// "quorix", its 29 service groups (compute, iam, vpc, …), the product groups of msp, and
// the groups that no command package fills.
//
// Every group here has the same settings: its word as use line, no texts, no positional
// arguments, the annotation quorix_behavior = remove_if_no_child_commands, and a run
// action that shows its help. The removal pass at start-up deletes every one that ends up
// without children, so a service group whose API has no commands never reaches the user.
//
// The command packages attach their version groups at the positions of the table
// (VersionGroupPaths): "compute v1", "msp mlflow v1alpha1", "dns infra v1", …, each the
// one its directory names, recorded by the registration quorix_command_package makes. A
// position no package fills holds an empty version group, so hand-written commands can
// still be added under it, and the removal pass takes it away when nothing was.
//
// The commands a package builds go to whoever its build hands them to: a caller that
// edits them by identity names the position (BuiltCommandsTo), and only it receives them.
//
//   // in the registration of cli/packages/compute/v1:
//   const bool kRegistered = (RegisterVersionGroup("compute v1", &Build), true);
//   // in the entry:
//   Result<std::unique_ptr<Command>> generated = TakeGeneratedRoot();
#ifndef QUORIX_CLI_PACKAGES_ROOT_H_
#define QUORIX_CLI_PACKAGES_ROOT_H_

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/engine/new_group.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::generated {

/// Builds one version group with its resource groups and commands, handing each command
/// to `receive` as it is built (engine::BuildVersionGroup).
using VersionGroupBuilder =
    std::function<std::unique_ptr<Command>(const engine::BuiltCommandReceiver& receive)>;

/// A version group for the position `path` (the words below the root, "compute v1").
struct VersionGroupSource {
  std::string_view path;
  VersionGroupBuilder build;
};

/// Who is handed the commands of the version group at `path` as they are built; a position
/// that no package fills hands over nothing.
struct BuiltCommandsTo {
  std::string_view path;
  engine::BuiltCommandReceiver receive;
};

/// The positions at which command packages attach version groups, in table order.
std::span<const std::string_view> VersionGroupPaths();

/// A group with the settings of the generated groups (see the file comment); the engine
/// builds its groups with the same function.
using engine::NewGroup;

/// The generated root with its whole table, each position filled by its source or, when
/// no source names it, by an empty version group; the commands of a position go to its
/// receiver of `receivers`. Errors: a source or a receiver for a path that is no position,
/// two sources or two receivers for one position, a builder that builds nothing or a group
/// of another name.
Result<std::unique_ptr<Command>> BuildGeneratedRoot(
    std::span<const VersionGroupSource> sources, std::span<const BuiltCommandsTo> receivers = {});

/// Records the version group of a command package for TakeGeneratedRoot.
void RegisterVersionGroup(std::string_view path, VersionGroupBuilder build);

/// The generated root built from the registered version groups. The entry takes it once,
/// moves its children under the program's root and drops it.
Result<std::unique_ptr<Command>> TakeGeneratedRoot();

/// The generated root built from the registered version groups whose path `keep`
/// accepts (the other positions hold empty version groups), leaving the registrations
/// for another build: the entry builds either every group or those of one command line.
/// The commands go to `receivers` as in BuildGeneratedRoot.
Result<std::unique_ptr<Command>> BuildRegisteredRoot(
    const std::function<bool(std::string_view path)>& keep,
    std::span<const BuiltCommandsTo> receivers = {});

}  // namespace quorix::cli::generated

#endif  // QUORIX_CLI_PACKAGES_ROOT_H_
