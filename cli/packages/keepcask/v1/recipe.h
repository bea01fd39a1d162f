// The secrets-store v1 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_KEEPCASK_V1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_KEEPCASK_V1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::keepcask::v1 {

/// The recipe of the secrets-store v1 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::keepcask::v1

#endif  // QUORIX_CLI_PACKAGES_KEEPCASK_V1_RECIPE_H_
