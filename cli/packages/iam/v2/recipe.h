// The IAM v2 package as data: its profiles and its recipe.
#ifndef QUORIX_CLI_PACKAGES_IAM_V2_RECIPE_H_
#define QUORIX_CLI_PACKAGES_IAM_V2_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::iam::v2 {

/// The recipe of the IAM v2 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::iam::v2

#endif  // QUORIX_CLI_PACKAGES_IAM_V2_RECIPE_H_
