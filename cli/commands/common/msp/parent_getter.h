// The parent getters: which project holds a resource, for the commands that read a
// resource's logs from its project.
//
//   ParentGetterMap getters = {
//       {"aijob", MSPParentGetter<GetJobRequest>(&vosdk::services::ai::v1::NewJobService)}};
//   auto getter = getters.find(id.type.String());
//   Result<std::string> project = getter->second(cmd.GetContext(), id);
//
// A getter fetches the resource with its service's Get and answers the parent ID of its
// metadata. It takes the run's dependencies from the command context it is given, so it
// works for whichever command holds it.
#ifndef QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_
#define QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/context.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::msp {

/// The ID of the project that holds resource `id` (empty when the resource names none),
/// found with the dependencies of the command context `ctx`.
using ParentGetter =
    std::function<Result<std::string>(const Context& ctx, const vosdk::vrid::Vrid& id)>;

/// Parent getters by resource-ID type ("aijob", …): a command accepts the ID types of its
/// map and no other.
using ParentGetterMap = std::map<std::string, ParentGetter, std::less<>>;

namespace internal {

/// The SDK of the dependencies in `ctx`: their error unchanged, an internal error "failed
/// to cast to SDK interface" when they hold none.
Result<std::shared_ptr<::vosdk::iface::SDK>> SDKOf(const Context& ctx);

}  // namespace internal

/// A getter over one service: `new_client` makes the service's typed client over an SDK,
/// `Request` is its Get request (an `id` field), and the resource the Get answers carries
/// `metadata`. A failed Get is an auxiliary-call error around the call's error.
template <typename Request, typename Client>
ParentGetter MSPParentGetter(
    std::unique_ptr<Client> (*new_client)(std::shared_ptr<::vosdk::iface::SDK>)) {
  return [new_client](const Context& ctx, const vosdk::vrid::Vrid& id) -> Result<std::string> {
    auto sdk = internal::SDKOf(ctx);
    if (!sdk) return Fail(std::move(sdk).error());
    Request request;
    request.set_id(id.Serialize());
    std::unique_ptr<Client> client = new_client(*std::move(sdk));
    auto resource = client->Get(RunCallContext(ctx), request, {});
    if (!resource) return Fail(errors::NewExtraCallError(std::move(resource).error()));
    return resource->has_metadata() ? resource->metadata().parent_id() : std::string();
  };
}

}  // namespace quorix::cli::msp

#endif  // QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_
