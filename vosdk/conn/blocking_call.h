// Blocking unary calls on completion queues that a connection keeps.
//
// gRPC's own blocking call builds a completion queue for every call (a poller, its locks,
// a reference to the library) and destroys it afterwards, which for a small call costs as
// much as the rest of the client's work around it. A QueuePool keeps a connection's queues
// instead: each attempt borrows one and gives it back, so a pool holds as many queues as
// attempts were ever in flight at once. The call itself is gRPC's: the same operations in
// one batch, the same status.
//
//   QueuePool::Lease queue = pool.Borrow();   // outlives the client context
//   grpc::ClientContext context;
//   grpc::Status s = BlockingUnaryCall(*channel, method, &context, queue, request, &response);
#ifndef QUORIX_VOSDK_CONN_BLOCKING_CALL_H_
#define QUORIX_VOSDK_CONN_BLOCKING_CALL_H_

#include <grpcpp/support/status.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace google::protobuf {
class MessageLite;
}  // namespace google::protobuf

namespace grpc {
class ChannelInterface;
class ClientContext;
class CompletionQueue;
namespace internal {
class RpcMethod;
}  // namespace internal
}  // namespace grpc

namespace vosdk::conn {

/// The idle completion queues of one connection. Safe for concurrent use.
class QueuePool {
 public:
  /// A queue lent to one call; it goes back to the pool when the lease ends.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    grpc::CompletionQueue& queue() const { return *queue_; }

   private:
    friend class QueuePool;
    Lease(QueuePool& pool, std::unique_ptr<grpc::CompletionQueue> queue);
    QueuePool& pool_;
    std::unique_ptr<grpc::CompletionQueue> queue_;
  };

  QueuePool();
  ~QueuePool();
  QueuePool(const QueuePool&) = delete;
  QueuePool& operator=(const QueuePool&) = delete;

  /// An idle queue, or a new one when every queue is lent.
  Lease Borrow();
  /// How many queues the pool has made.
  size_t made() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::unique_ptr<grpc::CompletionQueue>> idle_;
  size_t made_ = 0;
};

/// Adds one request header to `context`, as ClientContext::AddMetadata does, from text
/// that need not be a string already.
void AddRequestHeader(grpc::ClientContext& context, std::string_view key, std::string_view value);

/// One unary call of `method` on `queue`, as grpc::internal::BlockingUnaryCall makes it:
/// the response is decoded into `response`; a call that ends without a message and
/// without an error fails with UNIMPLEMENTED "No message returned for unary request".
/// The lease must outlive `context`, which holds the call.
grpc::Status BlockingUnaryCall(grpc::ChannelInterface& channel,
                               const grpc::internal::RpcMethod& method,
                               grpc::ClientContext* context, const QueuePool::Lease& queue,
                               const google::protobuf::MessageLite& request,
                               google::protobuf::MessageLite* response);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_BLOCKING_CALL_H_
