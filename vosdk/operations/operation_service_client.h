// The client of quorix.common.v1.OperationService over a pooled connection.
//
// An operation is polled on the connection of the service that returned it (the
// operation service has no endpoint of its own), through the same interceptor chain.
#ifndef QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_
#define QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_

#include <memory>

#include "base/result.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/connection.h"

namespace vosdk::operations {

/// The operations of quorix.common.v1.OperationService.
class OperationServiceClient {
 public:
  virtual ~OperationServiceClient() = default;
  /// "/quorix.common.v1.OperationService/Get".
  virtual quorix::Result<::quorix::common::v1::Operation> Get(
      const conn::CallContext& ctx, const ::quorix::common::v1::GetOperationRequest& request,
      const conn::CallOptions& options = {}) = 0;
  /// "/quorix.common.v1.OperationService/List".
  virtual quorix::Result<::quorix::common::v1::ListOperationsResponse> List(
      const conn::CallContext& ctx, const ::quorix::common::v1::ListOperationsRequest& request,
      const conn::CallOptions& options = {}) = 0;
};

/// A client that calls over `connection`.
std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection);

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_
