// The storage v1alpha1 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_STORAGE_V1ALPHA1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_STORAGE_V1ALPHA1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::storage::v1alpha1 {

/// The recipe of the deprecated Storage v1alpha1 version group.
const engine::PackageRecipe& Recipe();

/// The transfer service's deprecation record, as the group is marked with it.
inline constexpr char kTransferDeprecation[] =
    R"({"effectiveAt":"2026-06-01","description":"Data Transfer v1alpha1 API is deprecated. )"
    R"(Please use the v1 API instead. All existing transfers remain accessible through the )"
    R"(v1 API.","descriptionCli":"Please use the 'storage transfer' command instead. All )"
    R"(existing transfers remain accessible through the new command."})";

}  // namespace quorix::cli::generated::storage::v1alpha1

#endif  // QUORIX_CLI_PACKAGES_STORAGE_V1ALPHA1_RECIPE_H_
