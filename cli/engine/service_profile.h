// The recipe a service's commands are built from: the package's, with the service's own
// profile in place of the package's where the service recipe names one.
#ifndef QUORIX_CLI_ENGINE_SERVICE_PROFILE_H_
#define QUORIX_CLI_ENGINE_SERVICE_PROFILE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::engine {

/// `package` itself when `service` has no profile of its own; otherwise a copy of it that
/// lives as long as the process, with the service's profile.
const PackageRecipe& WithServiceProfile(const PackageRecipe& package, const ServiceRecipe& service);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_SERVICE_PROFILE_H_
