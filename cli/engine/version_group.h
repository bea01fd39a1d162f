// The version group of a generated package: one resource group per service of the
// recipe, holding one method command per API method that the engine builds.
//
//   std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
//     return engine::BuildVersionGroup(kRecipe, receive);
//   }
#ifndef QUORIX_CLI_ENGINE_VERSION_GROUP_H_
#define QUORIX_CLI_ENGINE_VERSION_GROUP_H_

#include <memory>

#include "cli/core/command.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::engine {

/// The resource group of one service: the service's schema comment as short help, the
/// settings of generated groups, `quorix_service_command` and its method commands in
/// the order the API declares the methods. `receive` is handed each method command and
/// then the group. `package` and `service` must outlive it.
std::unique_ptr<Command> BuildResourceGroup(const PackageRecipe& package,
                                            const ServiceRecipe& service,
                                            const BuiltCommandReceiver& receive = {});

/// The version group with the resource groups of every service of `package` (a service
/// marked `in_version_group` contributes its group's commands instead of the group), handed
/// to `receive` once it is complete, after every command below it.
std::unique_ptr<Command> BuildVersionGroup(const PackageRecipe& package,
                                           const BuiltCommandReceiver& receive = {});

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_VERSION_GROUP_H_
