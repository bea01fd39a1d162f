#include "vosdk/conn/grpc_reach.h"

#include <grpcpp/channel.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/impl/client_unary_call.h>

#include "proto/thread.h"

namespace vosdk::conn::internal {
// Marks the specialisation below.
struct Reach;
}  // namespace vosdk::conn::internal

namespace grpc::internal {

// gRPC grants the internals of a channel and the making of completion queues to every
// BlockingUnaryCallImpl; this one hands them on.
template <>
class BlockingUnaryCallImpl<vosdk::conn::internal::Reach, vosdk::conn::internal::Reach> {
 public:
  static grpc_channel* CoreChannel(grpc::Channel& channel) { return channel.c_channel_; }

  static std::unique_ptr<grpc::CompletionQueue> NewQueue() {
    return std::unique_ptr<grpc::CompletionQueue>(
        new grpc::CompletionQueue(grpc_completion_queue_attributes{
            GRPC_CQ_CURRENT_VERSION, GRPC_CQ_PLUCK, GRPC_CQ_DEFAULT_POLLING, nullptr}));
  }
};

}  // namespace grpc::internal

namespace vosdk::conn {
namespace {
using Reach = grpc::internal::BlockingUnaryCallImpl<internal::Reach, internal::Reach>;
}  // namespace

grpc_channel* CoreChannelOf(grpc::Channel& channel) { return Reach::CoreChannel(channel); }

std::unique_ptr<grpc::CompletionQueue> NewPluckQueue() {
  // A queue initialises gRPC too, which starts its threads.
  quorix::proto::PrepareForThreads();
  return Reach::NewQueue();
}

}  // namespace vosdk::conn
