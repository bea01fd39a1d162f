#include "vosdk/conn/grpc_reach.h"

#include <grpc/support/alloc.h>
#include <grpc/support/time.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <string>

#include "proto/thread.h"

namespace vosdk::conn {
namespace {

// The C channel must be the one gRPC's C++ channel made: its target is the one given.
TEST(GrpcReachTest, CoreChannelIsTheChannelsOwn) {
  // A channel starts gRPC's threads.
  quorix::proto::PrepareForThreads();
  const std::string target = "dns:///127.0.0.1:9";
  std::shared_ptr<grpc::Channel> channel =
      grpc::CreateChannel(target, grpc::InsecureChannelCredentials());
  grpc_channel* core = CoreChannelOf(*channel);
  ASSERT_NE(core, nullptr);
  char* core_target = grpc_channel_get_target(core);
  EXPECT_EQ(std::string(core_target), target);
  gpr_free(core_target);
  EXPECT_EQ(grpc_channel_check_connectivity_state(core, 0), GRPC_CHANNEL_IDLE);
}

// A queue of another kind has no pluck and would abort here; an empty pluck queue answers
// a pluck with a zero deadline by timing out.
TEST(GrpcReachTest, NewQueueIsAPluckQueue) {
  std::unique_ptr<grpc::CompletionQueue> queue = NewPluckQueue();
  ASSERT_NE(queue, nullptr);
  int tag = 0;
  const grpc_event event =
      grpc_completion_queue_pluck(queue->cq(), &tag, gpr_time_0(GPR_CLOCK_MONOTONIC), nullptr);
  EXPECT_EQ(event.type, GRPC_QUEUE_TIMEOUT);
}

}  // namespace
}  // namespace vosdk::conn
