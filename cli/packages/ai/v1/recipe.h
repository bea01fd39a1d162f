// The AI v1 package as data: its profile and its recipe, and the commands of its tree that
// the hand-written AI commands edit.
#ifndef QUORIX_CLI_PACKAGES_AI_V1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_AI_V1_RECIPE_H_

#include <span>

#include "cli/core/command.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::generated::ai::v1 {

/// The recipe of the AI v1 version group.
const engine::PackageRecipe& Recipe();

/// The package's commands that the hand-written AI commands edit, by identity; null where
/// the commands they were picked from hold none. The tree owns the commands: a pointer
/// stays valid while its command is in the tree (moving it to another parent keeps it),
/// and no longer once it is removed.
struct Commands {
  Command* v1 = nullptr;      // the `v1` version group
  Command* duzezo = nullptr;  // the service groups
  Command* endpoint = nullptr;
  Command* job = nullptr;
  Command* generated_duzezo_get = nullptr;  // the generated `get` of each group
  Command* generated_endpoint_get = nullptr;
  Command* generated_job_get = nullptr;
};

/// Picks the Commands out of those one build of the package handed over
/// (engine::BuildVersionGroup's receiver), told apart by the recipe entry and the method
/// row they were built from.
Commands CommandsOf(std::span<const engine::BuiltCommand> built);

}  // namespace quorix::cli::generated::ai::v1

#endif  // QUORIX_CLI_PACKAGES_AI_V1_RECIPE_H_
