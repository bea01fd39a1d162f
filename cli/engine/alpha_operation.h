// The alpha-operation flavour: method commands whose method answers the deprecated
// quorix.common.v1alpha1.Operation (marked A in the method table): create, update, delete
// and the other operation methods.
//
// They run as the operation flavours of the v1 operation (method_calls.h) but for the
// operation they follow: the alpha wrapper of the typed clients, bound to the v1alpha1
// operation service of the call's connection. With --async its ID is printed (an empty
// line when it has none); otherwise "Operation created" is logged, the waiting warning
// printed (not under --debug, also for an operation already done), an operation not yet
// done waited for as the profile's `alpha_operation_wait` says (the wrapper's own polling:
// no progress display), and the resource it names fetched with the service's Get and
// printed, or the final v1alpha1 operation. A failed operation, whether seen to end or
// answered already done, fails the run with the wrapper's plain "operation failed
// [id=…, code=…]: …" inside an ExtraCallError, as do the wait's and the fetch's failures.
#ifndef QUORIX_CLI_ENGINE_ALPHA_OPERATION_H_
#define QUORIX_CLI_ENGINE_ALPHA_OPERATION_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <optional>

#include "base/log.h"
#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/flavour.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/package_profile.h"
#include "cli/engine/recipe.h"
#include "cli/globals/global_options.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/alpha_invoke.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// The flavour of a method marked A: that of a v1 operation method of the same name
/// (OperationFlavourOf), Update included (the update flavour ends its alpha operations
/// through FinishAlphaOperation).
std::optional<Flavour> AlphaFlavourOf(const PackageProfile& profile,
                                      const vosdk::services::client::Method& method);

/// Calls the alpha operation method `method` with `request` (its table row filling the
/// parent ID into `request` first when it says so).
Result<vosdk::services::client::AlphaOperationPtr> CallAlphaOperationMethod(
    const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
    const vosdk::services::client::Method& method, const vosdk::conn::CallContext& ctx,
    google::protobuf::Message& request);

/// Ends an alpha-operation flavour after its call; see the file comment. `service` is the
/// service's descriptor, whose Get fetches the resource when `end.fetch_resource`.
Status FinishAlphaOperation(const CommandRun& cmd, const GlobalOptions& globals,
                            vosdk::iface::SDKWithParentID& sdk, const PackageRecipe& package,
                            const google::protobuf::ServiceDescriptor& service,
                            const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                            const vosdk::services::client::AlphaOperationPtr& operation,
                            OperationEnd end);

/// FinishAlphaOperation for commands that fetch the resource their own way (the edits, whose
/// fetch request is a Get or GetByName of their own): when the final operation names a
/// resource, `fetch` reads it and it is printed; without `fetch`, or when the operation
/// names none, the final operation is printed.
Status FinishAlphaOperationFetching(const CommandRun& cmd, const GlobalOptions& globals,
                                    const PackageRecipe& package,
                                    const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                    const vosdk::services::client::AlphaOperationPtr& operation,
                                    bool async, const ResourceFetch& fetch);

/// The call and its end in one: what an operation flavour runs for a method marked A.
Status RunAlphaOperation(const CommandRun& cmd, const GlobalOptions& globals,
                         const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                         const PackageRecipe& package,
                         const google::protobuf::ServiceDescriptor& service,
                         const vosdk::services::client::Method& method,
                         const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                         google::protobuf::Message& request, OperationEnd end);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_ALPHA_OPERATION_H_
