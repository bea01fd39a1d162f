// Every command group of the tree and how it joins it: one table, walked in order by the
// entry. Its first row is the generated groups: a version group at each position of the
// generated root's table that a package of the program fills (the position its
// directory names, cli/packages/root.h), with the groups above them. The hand-written
// groups follow, each once the generated groups it joins exist.
//
// A hand-written group attaches through a function that places its commands under the
// root; the generated groups it joins are made first where the build has no package for
// them, so a group never depends on which packages were built. A hand-written command that
// a recipe places inside a generated group of its own package (compute instance logs) is a
// row too: the entry registers its builder with the engine before the generated groups are
// built (cli/engine/attached_commands.h), under the name the recipe places it by. A group
// that edits the commands a package built (the AI commands replace its generated `get`s)
// names the package's position: the entry has the generated root hand that package's
// commands to it as they are built (cli::generated::BuiltCommandsTo), and gives them to
// its attach.
//
//   RegisterPlacedCommands();
//   for (const TreeGroup& group : TreeGroups()) {
//     if (group.generated) { ... the generated root, the edited packages' commands
//                            collected for their rows ...; continue; }
//     if (Status s = AttachGroup(group, root, built_of_group); !s) return s;
//   }
#ifndef QUORIX_MAIN_GROUPS_H_
#define QUORIX_MAIN_GROUPS_H_

#include <array>
#include <span>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/engine/attached_commands.h"
#include "cli/engine/recipe.h"

namespace quorix::entry {

/// The commands a generated package built, which a hand-written group edits by identity.
struct EditedPackage {
  /// The package's position in the generated root's table ("ai v1").
  std::string_view position;
  /// Places the group's commands under the root, given the commands the package handed
  /// over as it was built (none where the run built no package there).
  Status (*attach)(cli::Command& root, std::span<const cli::engine::BuiltCommand> built) = nullptr;
};

/// A hand-written command that a recipe places among the generated commands of its package.
struct PlacedCommand {
  /// The name the recipe attaches it by.
  std::string_view name;
  /// The group it stands in, in the finished tree.
  std::string_view at;
  cli::engine::AttachedCommandBuilder build = nullptr;
};

struct TreeGroup {
  /// The top-level command it is, or is under; empty for the generated groups.
  std::string_view name;
  /// The generated groups (the first row, which has nothing else): built from the packages
  /// of the program and the generated root's table, before every other row.
  bool generated = false;
  /// The paths of the generated groups it joins ("iam v1 auth-public-key"); empty ones
  /// are none.
  std::array<std::string_view, 2> joins{};
  /// Places the group's commands under the root; none where a recipe places them or the
  /// group edits a package's commands.
  Status (*attach)(cli::Command& root) = nullptr;
  /// The package whose commands the group edits, where it does.
  EditedPackage edits{};
  /// The command a recipe places, where it does.
  PlacedCommand placed{};
  /// Nothing else joins it and its runs reach nothing else of the tree: a run of it
  /// builds it alone.
  bool stand_alone = false;
};

/// Every group, in the order the tree takes them: the generated groups, then the
/// hand-written ones.
std::span<const TreeGroup> TreeGroups();

/// The hand-written groups: the rows after the generated groups.
std::span<const TreeGroup> HandWrittenGroups();

/// Registers the builder of every row's placed command with the engine, before the
/// generated groups are built.
void RegisterPlacedCommands();

/// Makes the groups `group` joins where `root` has none, then attaches it; `built` are the
/// commands its edited package handed over.
Status AttachGroup(const TreeGroup& group, cli::Command& root,
                   std::span<const cli::engine::BuiltCommand> built = {});

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_GROUPS_H_
