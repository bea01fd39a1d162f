// The parent getters: which project holds a resource, for the commands that read a
// resource's logs from its project.
//
//   ParentGetterMap getters = {
//       {"aijob", MSPParentGetter<GetJobRequest>(&vosdk::services::ai::v1::NewJobService)}};
//   auto getter = getters.find(id.type.String());
//   Result<std::string> project = getter->second(deps.sdk, RunCallContext(cmd.GetContext()), id);
//
// A getter fetches the resource with its service's Get and answers the parent ID of its
// metadata. It calls through the SDK it is given, so it works for whichever command holds
// it.
#ifndef QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_
#define QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/result.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::msp {

/// The ID of the project that holds resource `id` (empty when the resource names none),
/// asked through the run's `sdk` within call context `ctx`. Without an SDK it is an
/// internal error "failed to cast to SDK interface".
using ParentGetter = std::function<Result<std::string>(
    const std::shared_ptr<::vosdk::iface::SDK>& sdk, const vosdk::conn::CallContext& ctx,
    const vosdk::vrid::Vrid& id)>;

/// Parent getters by resource-ID type ("aijob", …): a command accepts the ID types of its
/// map and no other.
using ParentGetterMap = std::map<std::string, ParentGetter, std::less<>>;

/// A getter over one service: `new_client` makes the service's typed client over an SDK,
/// `Request` is its Get request (an `id` field), and the resource the Get answers carries
/// `metadata`. A failed Get is an auxiliary-call error around the call's error.
template <typename Request, typename Client>
ParentGetter MSPParentGetter(
    std::unique_ptr<Client> (*new_client)(std::shared_ptr<::vosdk::iface::SDK>)) {
  return [new_client](const std::shared_ptr<::vosdk::iface::SDK>& sdk,
                      const vosdk::conn::CallContext& ctx,
                      const vosdk::vrid::Vrid& id) -> Result<std::string> {
    if (sdk == nullptr) {
      return Fail(errors::NewInternalError(Error("failed to cast to SDK interface")));
    }
    Request request;
    request.set_id(id.Serialize());
    std::unique_ptr<Client> client = new_client(sdk);
    auto resource = client->Get(ctx, request, {});
    if (!resource) return Fail(errors::NewExtraCallError(std::move(resource).error()));
    return resource->has_metadata() ? resource->metadata().parent_id() : std::string();
  };
}

}  // namespace quorix::cli::msp

#endif  // QUORIX_CLI_COMMANDS_COMMON_MSP_PARENT_GETTER_H_
