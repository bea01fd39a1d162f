// The client of an operation service, for every API version of its messages: the interface
// that wrappers, callers and test doubles see, and the one implementation, which calls the
// service's methods over a pooled connection.
//
//   using OperationServiceClient =
//       OperationService<pb::Operation, pb::GetOperationRequest, pb::ListOperationsRequest,
//                        pb::ListOperationsResponse>;
//   auto client = OperationServiceOver<OperationServiceClient>(
//       connection, "/quorix.common.v1.OperationService");
//
// An operation is polled on the connection of the service that returned it (the operation
// service has no endpoint of its own), through the same interceptor chain.
#ifndef QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_H_
#define QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/connection.h"

namespace vosdk::operations {

/// The operations of an operation service whose messages are these.
template <typename OperationT, typename GetRequestT, typename ListRequestT, typename ListResponseT>
class OperationService {
 public:
  using Operation = OperationT;
  using GetRequest = GetRequestT;
  using ListRequest = ListRequestT;
  using ListResponse = ListResponseT;

  virtual ~OperationService() = default;
  /// The service's "Get".
  virtual quorix::Result<Operation> Get(const conn::CallContext& ctx, const GetRequest& request,
                                        const conn::CallOptions& options = {}) = 0;
  /// The service's "List".
  virtual quorix::Result<ListResponse> List(const conn::CallContext& ctx,
                                            const ListRequest& request,
                                            const conn::CallOptions& options = {}) = 0;
};

namespace internal {

template <typename Service>
class ConnectionOperationService final : public Service {
 public:
  ConnectionOperationService(std::shared_ptr<conn::Connection> connection, std::string_view service,
                             std::shared_ptr<const void> owner)
      : connection_(std::move(connection)),
        get_(std::string(service) + "/Get"),
        list_(std::string(service) + "/List"),
        owner_(std::move(owner)) {}

  quorix::Result<typename Service::Operation> Get(const conn::CallContext& ctx,
                                                  const typename Service::GetRequest& request,
                                                  const conn::CallOptions& options) override {
    return Call<typename Service::Operation>(ctx, get_, request, options);
  }
  quorix::Result<typename Service::ListResponse> List(const conn::CallContext& ctx,
                                                      const typename Service::ListRequest& request,
                                                      const conn::CallOptions& options) override {
    return Call<typename Service::ListResponse>(ctx, list_, request, options);
  }

 private:
  template <typename Response, typename Request>
  quorix::Result<Response> Call(const conn::CallContext& ctx, const std::string& method,
                                const Request& request, const conn::CallOptions& options) {
    Response response;
    quorix::Status s = connection_->Invoke(ctx, method, request, &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

  std::shared_ptr<conn::Connection> connection_;
  const std::string get_;
  const std::string list_;
  std::shared_ptr<const void> owner_;
};

}  // namespace internal

/// A client of `Service` (an OperationService) that calls the methods under `service`, the
/// service's path, over `connection`. It holds `owner` (when given) as long as it lives: the
/// SDK whose pool owns the connection, so that an operation held can still be polled.
template <typename Service>
std::shared_ptr<Service> OperationServiceOver(std::shared_ptr<conn::Connection> connection,
                                              std::string_view service,
                                              std::shared_ptr<const void> owner = nullptr) {
  return std::make_shared<internal::ConnectionOperationService<Service>>(std::move(connection),
                                                                         service, std::move(owner));
}

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_OPERATION_SERVICE_H_
