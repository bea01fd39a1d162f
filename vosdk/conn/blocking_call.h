// Blocking unary calls on gRPC's C interface, on completion queues that a connection keeps.
//
// gRPC's C++ blocking call builds a completion queue for every call (a poller, its locks,
// a reference to the library) and destroys it afterwards, and wraps the call in a client
// context, a set of operation objects and their interception hooks, copying every request
// header into a map of strings: for a small call that costs as much as the rest of the
// client's work around it. A QueuePool keeps a connection's queues instead: each attempt
// borrows one and gives it back, so a pool holds as many queues as attempts were ever in
// flight at once. A BlockingUnaryCall makes the call itself on the C interface: the same
// operations in one batch, the same status, the headers sent from the caller's own bytes.
//
//   QueuePool::Lease queue = pool.Borrow();   // outlives the call
//   BlockingUnaryCall call(*channel, method, queue, std::chrono::seconds(20));
//   call.AddHeader("authorization", token);   // the bytes must outlive Run
//   grpc::Status s = call.Run(request, &response);
#ifndef QUORIX_VOSDK_CONN_BLOCKING_CALL_H_
#define QUORIX_VOSDK_CONN_BLOCKING_CALL_H_

#include <absl/container/inlined_vector.h>
#include <grpc/grpc.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace google::protobuf {
class MessageLite;
}  // namespace google::protobuf

namespace grpc {
class Channel;
class CompletionQueue;
namespace internal {
class RpcMethod;
}  // namespace internal
}  // namespace grpc

namespace vosdk::conn {

class Metadata;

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

/// One unary call of `method` on a queue of a pool, made when Run is called: the response
/// is decoded into the given message; a call that ends without a message and without an
/// error fails with UNIMPLEMENTED "No message returned for unary request", as gRPC's C++
/// call does, and one whose message does not decode with INTERNAL "cannot read the
/// service's answer (<message type>): <why>", why as the protocol buffer library tells it
/// (grpc_log.h), such as a string field of invalid UTF-8. The lease must outlive the
/// call.
class BlockingUnaryCall {
 public:
  /// The call, not started yet: it ends `time_left` from now, or never without one.
  BlockingUnaryCall(grpc::Channel& channel, const grpc::internal::RpcMethod& method,
                    const QueuePool::Lease& queue,
                    std::optional<std::chrono::nanoseconds> time_left);
  ~BlockingUnaryCall();
  BlockingUnaryCall(const BlockingUnaryCall&) = delete;
  BlockingUnaryCall& operator=(const BlockingUnaryCall&) = delete;

  /// Adds a request header before Run. Its bytes are sent from where they are, so they
  /// must outlive the call; a key or value gRPC cannot send fails Run with INTERNAL.
  void AddHeader(std::string_view key, std::string_view value);
  /// Ends the call with CANCELLED, before or during Run; safe from any thread.
  void Cancel();
  /// Sends `request` with the headers and waits for the answer. Once a call.
  grpc::Status Run(const google::protobuf::MessageLite& request,
                   google::protobuf::MessageLite* response);

  /// After Run: the server's response header and trailer, appended to `to`.
  void CopyHeader(Metadata& to) const;
  void CopyTrailer(Metadata& to) const;

 private:
  grpc_completion_queue* queue_;
  grpc_call* call_;
  absl::InlinedVector<grpc_metadata, 4> headers_;  // a call's few headers need no allocation
  grpc_metadata_array header_{};
  grpc_metadata_array trailer_{};
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_BLOCKING_CALL_H_
