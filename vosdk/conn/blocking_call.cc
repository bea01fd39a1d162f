#include "vosdk/conn/blocking_call.h"

#include <google/protobuf/message_lite.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/impl/call.h>
#include <grpcpp/impl/call_op_set.h>
#include <grpcpp/impl/channel_interface.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/rpc_method.h>

namespace vosdk::conn::internal {
// Marks the specialisation below.
struct KeptQueueCall;
}  // namespace vosdk::conn::internal

namespace grpc::internal {

// gRPC's blocking unary call, on a queue given to it. The client context, the channel and
// the completion queue grant their internals to every BlockingUnaryCallImpl, so this one
// can do what gRPC's own does without making a queue of its own. The body is that of
// BlockingUnaryCallImpl (grpcpp/impl/client_unary_call.h).
template <>
class BlockingUnaryCallImpl<vosdk::conn::internal::KeptQueueCall,
                            vosdk::conn::internal::KeptQueueCall> {
 public:
  static std::unique_ptr<grpc::CompletionQueue> NewQueue() {
    return std::unique_ptr<grpc::CompletionQueue>(
        new grpc::CompletionQueue(grpc_completion_queue_attributes{
            GRPC_CQ_CURRENT_VERSION, GRPC_CQ_PLUCK, GRPC_CQ_DEFAULT_POLLING, nullptr}));
  }

  static void AddMetadata(grpc::ClientContext& context, std::string_view key,
                          std::string_view value) {
    context.send_initial_metadata_.emplace(std::string(key), std::string(value));
  }

  static Status Call(ChannelInterface& channel, const RpcMethod& method,
                     grpc::ClientContext* context, grpc::CompletionQueue& cq,
                     const google::protobuf::MessageLite& request,
                     google::protobuf::MessageLite* result) {
    grpc::internal::Call call(channel.CreateCall(method, context, &cq));
    CallOpSet<CallOpSendInitialMetadata, CallOpSendMessage, CallOpRecvInitialMetadata,
              CallOpRecvMessage<google::protobuf::MessageLite>, CallOpClientSendClose,
              CallOpClientRecvStatus>
        ops;
    Status status = ops.SendMessagePtr(&request);
    if (!status.ok()) return status;
    ops.SendInitialMetadata(&context->send_initial_metadata_, context->initial_metadata_flags());
    ops.RecvInitialMetadata(context);
    ops.RecvMessage(result);
    ops.AllowNoMessage();
    ops.ClientSendClose();
    ops.ClientRecvStatus(context, &status);
    call.PerformOps(&ops);
    cq.Pluck(&ops);
    if (!ops.got_message && status.ok()) {
      status = Status(StatusCode::UNIMPLEMENTED, "No message returned for unary request");
    }
    return status;
  }
};

}  // namespace grpc::internal

namespace vosdk::conn {
namespace {

using KeptQueueCallImpl =
    grpc::internal::BlockingUnaryCallImpl<internal::KeptQueueCall, internal::KeptQueueCall>;

}  // namespace

QueuePool::Lease::Lease(QueuePool& pool, std::unique_ptr<grpc::CompletionQueue> queue)
    : pool_(pool), queue_(std::move(queue)) {}

QueuePool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), queue_(std::move(other.queue_)) {}

QueuePool::Lease::~Lease() {
  if (!queue_) return;
  std::lock_guard lock(pool_.mu_);
  pool_.idle_.push_back(std::move(queue_));
}

QueuePool::QueuePool() = default;

// Every queue is idle by now (a lease cannot outlive its pool); destroying one shuts it
// down.
QueuePool::~QueuePool() = default;

QueuePool::Lease QueuePool::Borrow() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      std::unique_ptr<grpc::CompletionQueue> queue = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(queue));
    }
    ++made_;
  }
  return Lease(*this, KeptQueueCallImpl::NewQueue());
}

size_t QueuePool::made() const {
  std::lock_guard lock(mu_);
  return made_;
}

void AddRequestHeader(grpc::ClientContext& context, std::string_view key, std::string_view value) {
  KeptQueueCallImpl::AddMetadata(context, key, value);
}

grpc::Status BlockingUnaryCall(grpc::ChannelInterface& channel,
                               const grpc::internal::RpcMethod& method,
                               grpc::ClientContext* context, const QueuePool::Lease& queue,
                               const google::protobuf::MessageLite& request,
                               google::protobuf::MessageLite* response) {
  return KeptQueueCallImpl::Call(channel, method, context, queue.queue(), request, response);
}

}  // namespace vosdk::conn
