#include "vosdk/services/client/invoke.h"

#include "vosdk/conn/metadata.h"
#include "vosdk/operations/operation_service_client.h"
#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"
#include "vosdk/services/client/autofill.h"

namespace vosdk::services::client {
namespace {

namespace grpcheader = ::vosdk::fieldmask::grpcheader;

// The caller's context, with the request's reset mask appended to its outgoing metadata
// when that holds none yet.
quorix::Result<conn::CallContext> WithResetMask(const conn::CallContext& ctx,
                                                const google::protobuf::Message& request) {
  if (ctx.Outgoing().Has(grpcheader::MetadataName(grpcheader::kResetMaskHeader))) return ctx;
  auto mask = grpcheader::AddMessageResetMaskToOutgoingContext({}, request);
  if (!mask) return quorix::Fail(mask.error());
  conn::Metadata outgoing = ctx.Outgoing();
  for (const auto& [name, value] : *mask) outgoing.Append(name, value);
  return ctx.WithOutgoing(std::move(outgoing));
}

// The operation service of a connection, holding the SDK whose pool owns the connection:
// while an operation is held it can be polled.
std::shared_ptr<operations::OperationServiceClient> OperationClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<iface::SDKWithParentID> sdk) {
  return operations::NewOperationServiceClient(std::move(connection), std::move(sdk));
}

}  // namespace

quorix::Result<std::shared_ptr<conn::Connection>> Connect(iface::SDKWithParentID& sdk,
                                                          std::string_view service,
                                                          const conn::CallContext& ctx) {
  auto address = sdk.Resolve(ctx, conn::ServiceID(service));
  if (!address) return quorix::Fail(address.error());
  return sdk.Dial(ctx, *address);
}

quorix::Result<std::shared_ptr<conn::Connection>> Invoke(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const google::protobuf::Message& request, google::protobuf::Message* fill,
    google::protobuf::Message* response, const conn::CallOptions& options) {
  conn::CallContext call_ctx = ctx;
  if (method.Has(schema::kResetMask)) {
    auto with_mask = WithResetMask(ctx, request);
    if (!with_mask) return quorix::Fail(with_mask.error());
    call_ctx = std::move(*with_mask);
  }
  if (fill) ApplyAutofill(sdk, method, fill);
  auto connection = Connect(sdk, method.service, call_ctx);
  if (!connection) return connection;
  if (quorix::Status s = (*connection)->Invoke(call_ctx, method.path, request, response, options);
      !s) {
    return quorix::Fail(s.error());
  }
  return connection;
}

quorix::Result<OperationPtr> WrapOperation(::quorix::common::v1::Operation operation,
                                           std::shared_ptr<conn::Connection> connection,
                                           std::shared_ptr<iface::SDKWithParentID> sdk) {
  return operations::New(std::move(operation),
                         OperationClient(std::move(connection), std::move(sdk)));
}

quorix::Result<OperationPtr> CallOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                           const Method& method, const conn::CallContext& ctx,
                                           const google::protobuf::Message& request,
                                           const conn::CallOptions& options) {
  ::quorix::common::v1::Operation operation;
  auto connection = Invoke(*sdk, method, ctx, request, nullptr, &operation, options);
  if (!connection) return quorix::Fail(connection.error());
  return WrapOperation(std::move(operation), std::move(*connection), sdk);
}

quorix::Result<OperationPtr> CallOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                           const Method& method, const conn::CallContext& ctx,
                                           google::protobuf::Message& request,
                                           const conn::CallOptions& options) {
  ::quorix::common::v1::Operation operation;
  auto connection = Invoke(*sdk, method, ctx, request, &request, &operation, options);
  if (!connection) return quorix::Fail(connection.error());
  return WrapOperation(std::move(operation), std::move(*connection), sdk);
}

quorix::Result<OperationPtr> GetOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                          const Method& method, const conn::CallContext& ctx,
                                          const ::quorix::common::v1::GetOperationRequest& request,
                                          const conn::CallOptions& options) {
  auto connection = Connect(*sdk, method.service, ctx);
  if (!connection) return quorix::Fail(connection.error());
  auto client = OperationClient(std::move(*connection), sdk);
  auto operation = client->Get(ctx, request, options);
  if (!operation) return quorix::Fail(operation.error());
  return operations::New(std::move(*operation), std::move(client));
}

quorix::Result<::quorix::common::v1::ListOperationsResponse> ListOperations(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const ::quorix::common::v1::ListOperationsRequest& request, const conn::CallOptions& options) {
  auto connection = Connect(sdk, method.service, ctx);
  if (!connection) return quorix::Fail(connection.error());
  return operations::NewOperationServiceClient(std::move(*connection))->List(ctx, request, options);
}

}  // namespace vosdk::services::client
