#include "vosdk/services/client/alpha_invoke.h"

#include "vosdk/services/client/invoke.h"

namespace vosdk::services::client {
namespace {

namespace alphaops = ::vosdk::operations::alphaops;

// The v1alpha1 operation service of a connection, holding the SDK that owns it.
std::shared_ptr<alphaops::OperationServiceClient> AlphaOperationClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<iface::SDKWithParentID> sdk) {
  return alphaops::NewOperationServiceClient(std::move(connection), std::move(sdk));
}

quorix::Result<AlphaOperationPtr> CallAndWrap(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                              const Method& method, const conn::CallContext& ctx,
                                              const google::protobuf::Message& request,
                                              google::protobuf::Message* fill,
                                              const conn::CallOptions& options) {
  ::quorix::common::v1alpha1::Operation operation;
  auto connection = Invoke(*sdk, method, ctx, request, fill, &operation, options);
  if (!connection) return quorix::Fail(connection.error());
  return alphaops::Wrap(std::move(operation), AlphaOperationClient(std::move(*connection), sdk));
}

}  // namespace

quorix::Result<AlphaOperationPtr> CallAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, const google::protobuf::Message& request,
    const conn::CallOptions& options) {
  return CallAndWrap(sdk, method, ctx, request, nullptr, options);
}

quorix::Result<AlphaOperationPtr> CallAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, google::protobuf::Message& request,
    const conn::CallOptions& options) {
  return CallAndWrap(sdk, method, ctx, request, &request, options);
}

quorix::Result<AlphaOperationPtr> GetAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, const ::quorix::common::v1alpha1::GetOperationRequest& request,
    const conn::CallOptions& options) {
  auto connection = Connect(*sdk, method.service, ctx);
  if (!connection) return quorix::Fail(connection.error());
  auto client = AlphaOperationClient(std::move(*connection), sdk);
  auto operation = client->Get(ctx, request, options);
  if (!operation) return quorix::Fail(operation.error());
  return alphaops::Wrap(std::move(*operation), std::move(client));
}

quorix::Result<::quorix::common::v1alpha1::ListOperationsResponse> ListAlphaOperations(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const ::quorix::common::v1alpha1::ListOperationsRequest& request,
    const conn::CallOptions& options) {
  auto connection = Connect(sdk, method.service, ctx);
  if (!connection) return quorix::Fail(connection.error());
  return alphaops::NewOperationServiceClient(std::move(*connection))->List(ctx, request, options);
}

}  // namespace vosdk::services::client
