// The applications v1alpha1 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_APPLICATIONS_V1ALPHA1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_APPLICATIONS_V1ALPHA1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::applications::v1alpha1 {

/// The recipe of the applications v1alpha1 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::applications::v1alpha1

#endif  // QUORIX_CLI_PACKAGES_APPLICATIONS_V1ALPHA1_RECIPE_H_
