// The operation group of a resource group: `operation get`, `operation list` and
// `operation wait` over the long-running operations of the group's service.
//
// Unlike the method commands these are not built from a request message: their flags and
// texts are fixed and the same for every service. They reach the operations through the
// service client's GetOperation and ListOperations rows of the package's method table,
// which call the common operation service on the service's own connection: the v1
// service, or the v1alpha1 one for services whose table rows name it (the services whose
// methods answer alpha operations). A service whose table has no such rows gets no group.
//
//   - get [id]: the operation as it is now;
//   - list: the operations of --resource-id (required): one page with its token, every
//     page merged (--all, a spinner on a terminal; the page size as the profile says), the
//     paged screen (-i), or only the IDs (--ids-only) in the form of the output kind;
//   - wait [id]: the operation followed to its end (v1: progress on a terminal; alpha: as
//     the profile says), then the resource it names fetched with the service's Get and
//     printed (the operation itself when it names none).
//
// None of them reads request input, computes a reset mask or stops in the assistant's
// validate-only mode: they only read. A failed operation, whether seen to end or found
// already ended, fails `wait` with the operation's own error; a failed fetch of the
// resource afterwards is an ExtraCallError.
#ifndef QUORIX_CLI_ENGINE_OPERATION_GROUP_H_
#define QUORIX_CLI_ENGINE_OPERATION_GROUP_H_

#include <memory>
#include <string>
#include <string_view>

#include "cli/core/command.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::engine {

/// The group's short text: "Manage operations for Disk service." for
/// "quorix.compute.v1.DiskService".
std::string OperationGroupShort(std::string_view service);

/// The `operation` group of `service` with `get`, `list` and `wait`, or null when the
/// package's method table gives the service no GetOperation and ListOperations. `package`
/// and `service` must outlive it.
std::unique_ptr<Command> NewOperationGroup(const PackageRecipe& package,
                                           const ServiceRecipe& service);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_OPERATION_GROUP_H_
