// The hand-written command groups and how each joins the tree: one table, walked in order
// by the entry. Every group attaches the same way, through a function that places its
// commands under the root; the generated groups it joins are made first where the build
// has no package for them, so a group never depends on which packages were built.
//
//   for (const HandWrittenGroup& group : HandWrittenGroups()) {
//     if (Status s = AttachGroup(group, root); !s) return s;
//   }
//
// A command that a recipe places inside a generated group of its own package (compute
// instance logs) is not here: the recipe names it, and the entry registers its builder
// with the engine (cli/engine/attached_commands.h).
#ifndef QUORIX_MAIN_GROUPS_H_
#define QUORIX_MAIN_GROUPS_H_

#include <array>
#include <span>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::entry {

struct HandWrittenGroup {
  /// The top-level command it is, or is under.
  std::string_view name;
  /// The paths of the generated groups it joins ("iam v1 auth-public-key"); empty ones
  /// are none.
  std::array<std::string_view, 2> joins{};
  /// Places the group's commands under the root.
  Status (*attach)(cli::Command& root) = nullptr;
  /// Nothing else joins it and its runs reach nothing else of the tree: a run of it
  /// builds it alone.
  bool stand_alone = false;
};

/// Every hand-written group, in the order the tree takes them.
std::span<const HandWrittenGroup> HandWrittenGroups();

/// Makes the groups `group` joins where `root` has none, then attaches it.
Status AttachGroup(const HandWrittenGroup& group, cli::Command& root);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_GROUPS_H_
