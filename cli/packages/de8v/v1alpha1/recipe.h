// The deprecated managed Kubernetes v1alpha1 package as data: its profile, its recipe and
// the deprecation records of its two groups.
#ifndef QUORIX_CLI_PACKAGES_DE8V_V1ALPHA1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_DE8V_V1ALPHA1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::de8v::v1alpha1 {

/// The recipe of the deprecated managed Kubernetes v1alpha1 version group.
const engine::PackageRecipe& Recipe();

/// The cluster service's deprecation record, as the group is marked with it.
inline constexpr char kClusterDeprecation[] =
    R"({"description":"Cluster v1alpha1 API is deprecated, please migrate to v1."})";

/// The node-group service's deprecation record.
inline constexpr char kNodeGroupDeprecation[] =
    R"({"description":"NodeGroup v1alpha1 API is deprecated, please migrate to v1."})";

}  // namespace quorix::cli::generated::de8v::v1alpha1

#endif  // QUORIX_CLI_PACKAGES_DE8V_V1ALPHA1_RECIPE_H_
