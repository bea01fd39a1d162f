#include "vosdk/operations/operation_service_client.h"

namespace vosdk::operations {
namespace {

namespace pb = ::quorix::common::v1;

class Client : public OperationServiceClient {
 public:
  explicit Client(std::shared_ptr<conn::Connection> connection)
      : connection_(std::move(connection)) {}

  quorix::Result<pb::Operation> Get(const conn::CallContext& ctx,
                                    const pb::GetOperationRequest& request,
                                    const conn::CallOptions& options) override {
    pb::Operation response;
    quorix::Status s = connection_->Invoke(ctx, "/quorix.common.v1.OperationService/Get", request,
                                           &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

  quorix::Result<pb::ListOperationsResponse> List(const conn::CallContext& ctx,
                                                  const pb::ListOperationsRequest& request,
                                                  const conn::CallOptions& options) override {
    pb::ListOperationsResponse response;
    quorix::Status s = connection_->Invoke(ctx, "/quorix.common.v1.OperationService/List",
                                           request, &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

 private:
  std::shared_ptr<conn::Connection> connection_;
};

}  // namespace

std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection) {
  return std::make_shared<Client>(std::move(connection));
}

}  // namespace vosdk::operations
