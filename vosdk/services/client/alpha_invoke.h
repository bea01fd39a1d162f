// The alpha-operation shapes of the typed clients: methods that answer
// quorix.common.v1alpha1.Operation (A), and GetOperation and ListOperations of their
// services, which use the v1alpha1 operation service on the service's own connection.
// Otherwise exactly as invoke.h; the wrapper keeps the SDK alive too.
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_ALPHA_INVOKE_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_ALPHA_INVOKE_H_

#include <google/protobuf/message.h>

#include <memory>

#include "base/result.h"
#include "quorix/common/v1alpha1/operation.pb.h"
#include "quorix/common/v1alpha1/operation_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/operations/alphaops/alphaops.h"
#include "vosdk/services/client/method.h"

namespace vosdk::services::client {

/// What alpha operation methods return: the SDK's wrapper of the alpha operation.
using AlphaOperationPtr = std::shared_ptr<operations::alphaops::Operation>;

/// An A method: the returned operation wrapped with the v1alpha1 operation service of
/// the call's connection.
quorix::Result<AlphaOperationPtr> CallAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, const google::protobuf::Message& request,
    const conn::CallOptions& options);

/// The same for an A method that fills.
quorix::Result<AlphaOperationPtr> CallAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, google::protobuf::Message& request,
    const conn::CallOptions& options);

/// GetOperation of a client with A methods, at the address of `method.service`.
quorix::Result<AlphaOperationPtr> GetAlphaOperation(
    const std::shared_ptr<iface::SDKWithParentID>& sdk, const Method& method,
    const conn::CallContext& ctx, const ::quorix::common::v1alpha1::GetOperationRequest& request,
    const conn::CallOptions& options);

/// ListOperations of a client with A methods: one page, unwrapped.
quorix::Result<::quorix::common::v1alpha1::ListOperationsResponse> ListAlphaOperations(
    iface::SDKWithParentID& sdk, const Method& method, const conn::CallContext& ctx,
    const ::quorix::common::v1alpha1::ListOperationsRequest& request,
    const conn::CallOptions& options);

}  // namespace vosdk::services::client

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_ALPHA_INVOKE_H_
