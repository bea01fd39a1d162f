// The billing v1 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_BILLING_V1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_BILLING_V1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::billing::v1 {

/// The recipe of the billing v1 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::billing::v1

#endif  // QUORIX_CLI_PACKAGES_BILLING_V1_RECIPE_H_
