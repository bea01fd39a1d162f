// The flow of one typed-client method, in this order:
//   1. R: the request's reset mask in X-ResetMask, unless the caller's outgoing metadata
//      holds one already; a failure returns before anything else;
//   2. P, M: the parent-ID autofill into the caller's request (autofill.h);
//   3. Resolve the method's service through the SDK face, then Dial the address; their
//      failures are returned unchanged;
//   4. the call on that connection, through the SDK's interceptor chain;
//   5. O: the returned operation wrapped with the operation service of the same
//      connection, so that it is polled where it was made.
// Nothing here retries or wraps errors: the interceptor chain did that already. An
// operation wrapper keeps the SDK alive (the SDK closes its pool when it goes), so it can
// be polled for as long as it is held.
//
//   return Call<ListAccessKeysResponse>(*sdk_, kMethods[1], ctx, request, options);
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_INVOKE_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_INVOKE_H_

#include <google/protobuf/message.h>

#include <memory>
#include <string_view>

#include "base/result.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/connection.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/operations/operation.h"
#include "vosdk/services/client/method.h"

namespace vosdk::services::client {

/// What operation methods return: the SDK's wrapper of quorix.common.v1.Operation.
using OperationPtr = std::shared_ptr<operations::Operation>;

/// Steps 1 to 4 of the file comment; `fill` is the request itself for P and M methods
/// (null otherwise). The connection of the call on success, for step 5.
quorix::Result<std::shared_ptr<conn::Connection>> Invoke(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const google::protobuf::Message& request, google::protobuf::Message* fill,
    google::protobuf::Message* response, const conn::CallOptions& options);

/// A method that returns its response as it came.
template <typename Response>
quorix::Result<Response> Call(iface::SDKWithParentID& sdk, const Method& method,
                              const conn::CallContext& ctx,
                              const google::protobuf::Message& request,
                              const conn::CallOptions& options) {
  Response response;
  auto connection = Invoke(sdk, method, ctx, request, nullptr, &response, options);
  if (!connection) return quorix::Fail(connection.error());
  return response;
}

/// The same for a P or M method: the fill writes into `request`.
template <typename Response>
quorix::Result<Response> Call(iface::SDKWithParentID& sdk, const Method& method,
                              const conn::CallContext& ctx, google::protobuf::Message& request,
                              const conn::CallOptions& options) {
  Response response;
  auto connection = Invoke(sdk, method, ctx, request, &request, &response, options);
  if (!connection) return quorix::Fail(connection.error());
  return response;
}

/// An O method: the returned operation wrapped (its validation errors when it is invalid).
quorix::Result<OperationPtr> CallOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                           const Method& method, const conn::CallContext& ctx,
                                           const google::protobuf::Message& request,
                                           const conn::CallOptions& options);

/// The same for an O method that fills (M, O).
quorix::Result<OperationPtr> CallOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                           const Method& method, const conn::CallContext& ctx,
                                           google::protobuf::Message& request,
                                           const conn::CallOptions& options);

/// `operation` wrapped with the operation service of `connection`, keeping `sdk` alive.
quorix::Result<OperationPtr> WrapOperation(::quorix::common::v1::Operation operation,
                                           std::shared_ptr<conn::Connection> connection,
                                           std::shared_ptr<iface::SDKWithParentID> sdk);

/// GetOperation of a client whose row is `method`: reads the operation at the address of
/// `method.service` and wraps it with the operation service of that connection.
quorix::Result<OperationPtr> GetOperation(const std::shared_ptr<iface::SDKWithParentID>& sdk,
                                          const Method& method, const conn::CallContext& ctx,
                                          const ::quorix::common::v1::GetOperationRequest& request,
                                          const conn::CallOptions& options);

/// ListOperations of a client whose row is `method`: one page, unwrapped, at the address of
/// `method.service`.
quorix::Result<::quorix::common::v1::ListOperationsResponse> ListOperations(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const ::quorix::common::v1::ListOperationsRequest& request, const conn::CallOptions& options);

/// The pooled connection of `service`: Resolve, then Dial, their errors unchanged.
quorix::Result<std::shared_ptr<conn::Connection>> Connect(iface::SDKWithParentID& sdk,
                                                          std::string_view service,
                                                          const conn::CallContext& ctx);

}  // namespace vosdk::services::client

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_INVOKE_H_
