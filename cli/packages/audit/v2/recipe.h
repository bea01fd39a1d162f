// The audit v2 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_AUDIT_V2_RECIPE_H_
#define QUORIX_CLI_PACKAGES_AUDIT_V2_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::audit::v2 {

/// The recipe of the audit v2 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::audit::v2

#endif  // QUORIX_CLI_PACKAGES_AUDIT_V2_RECIPE_H_
