// The logging v1 package as data: its profile and its recipe (the log export commands).
#ifndef QUORIX_CLI_PACKAGES_LOGGING_V1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_LOGGING_V1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::logging::v1 {

/// The recipe of the logging v1 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::logging::v1

#endif  // QUORIX_CLI_PACKAGES_LOGGING_V1_RECIPE_H_
