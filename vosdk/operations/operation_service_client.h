// The client of quorix.common.v1.OperationService over a pooled connection.
#ifndef QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_
#define QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_

#include <memory>

#include "quorix/common/v1/operation_service.pb.h"
#include "vosdk/conn/connection.h"
#include "vosdk/operations/operation_service.h"

namespace vosdk::operations {

/// The operations of quorix.common.v1.OperationService.
using OperationServiceClient =
    OperationService<::quorix::common::v1::Operation, ::quorix::common::v1::GetOperationRequest,
                     ::quorix::common::v1::ListOperationsRequest,
                     ::quorix::common::v1::ListOperationsResponse>;

/// A client that calls over `connection`, holding `owner` (see OperationServiceOver).
std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<const void> owner = nullptr);

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_CLIENT_H_
