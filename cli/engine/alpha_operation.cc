#include "cli/engine/alpha_operation.h"

#include <string>

#include "base/text.h"
#include "cli/core/command_run.h"
#include "cli/engine/wait_bounds.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/bounds.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/operations/alphaops/alphaops.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace client = vosdk::services::client;

namespace {

// The wait of an operation that is not done yet, as the profile says.
Status WaitAlphaOperation(const CommandRun& cmd, const GlobalOptions& globals,
                          const PackageProfile& profile, const vosdk::conn::CallContext& ctx,
                          const client::AlphaOperationPtr& operation) {
  switch (profile.alpha_operation_wait) {
    case AlphaOperationWait::kPollQuietly:
      break;
  }
  return operationwait::WaitWithin(
      ctx, WaitBoundsOf(cmd, globals), operation->ID(),
      [&operation](const vosdk::conn::CallContext& c, const vosdk::conn::CallOptions& options) {
        return operation->Wait(c, options);
      });
}

}  // namespace

std::optional<Flavour> AlphaFlavourOf(const PackageProfile& profile, const client::Method& method) {
  return OperationFlavourOf(profile, method.name);
}

Result<client::AlphaOperationPtr> CallAlphaOperationMethod(
    const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk, const client::Method& method,
    const vosdk::conn::CallContext& ctx, pb::Message& request) {
  if (method.Has(client::kParentFill) || method.Has(client::kMetadataParentFill))
    return client::CallAlphaOperation(sdk, method, ctx, request, {});
  return client::CallAlphaOperation(sdk, method, ctx, static_cast<const pb::Message&>(request), {});
}

Status FinishAlphaOperation(const CommandRun& cmd, const GlobalOptions& globals,
                            vosdk::iface::SDKWithParentID& sdk, const PackageRecipe& package,
                            const pb::ServiceDescriptor& service,
                            const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                            const client::AlphaOperationPtr& operation, OperationEnd end) {
  ResourceFetch fetch;
  if (end.fetch_resource) {
    fetch = [&]() { return FetchResource(sdk, package, service, ctx, operation->ResourceID()); };
  }
  return FinishAlphaOperationFetching(cmd, globals, package, ctx, logger, operation, end.async,
                                      fetch);
}

Status FinishAlphaOperationFetching(const CommandRun& cmd, const GlobalOptions& globals,
                                    const PackageRecipe& package,
                                    const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                    const client::AlphaOperationPtr& operation, bool async,
                                    const ResourceFetch& fetch) {
  return EndOperation(
      cmd, globals, logger, operation, async, fetch,
      [&]() { return WaitAlphaOperation(cmd, globals, *package.profile, ctx, operation); },
      [&]() { return vosdk::operations::alphaops::NewError(operation); });
}

Status RunAlphaOperation(const CommandRun& cmd, const GlobalOptions& globals,
                         const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                         const PackageRecipe& package, const pb::ServiceDescriptor& service,
                         const client::Method& method, const vosdk::conn::CallContext& ctx,
                         const log::Logger& logger, pb::Message& request, OperationEnd end) {
  auto operation = CallAlphaOperationMethod(sdk, method, ctx, request);
  if (!operation) return Fail(operation.error());
  return FinishAlphaOperation(cmd, globals, *sdk, package, service, ctx, logger, *operation, end);
}

}  // namespace quorix::cli::engine
