#include "vosdk/operations/operation_service_client.h"

namespace vosdk::operations {

std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<const void> owner) {
  return OperationServiceOver<OperationServiceClient>(
      std::move(connection), "/quorix.common.v1.OperationService", std::move(owner));
}

}  // namespace vosdk::operations
