// What the blocking call needs of gRPC that its C++ library keeps to itself.
//
// BlockingUnaryCall (blocking_call.h) makes calls on gRPC's C interface over channels and
// completion queues that gRPC's C++ library made. Two of their parts are private there:
// the C channel under a grpc::Channel, and the constructor of a completion queue of the
// pluck kind. gRPC grants both to every specialisation of its own blocking call's
// template, so this file specialises it once, for a type of its own, and nothing else in
// the program reaches past gRPC's public interface. grpc_reach_test.cc holds the two to
// what they must give, so that a gRPC whose shape changed fails there first.
#ifndef QUORIX_VOSDK_CONN_GRPC_REACH_H_
#define QUORIX_VOSDK_CONN_GRPC_REACH_H_

#include <grpc/grpc.h>

#include <memory>

namespace grpc {
class Channel;
class CompletionQueue;
}  // namespace grpc

namespace vosdk::conn {

/// The C channel of `channel`; it lives as long as `channel` does.
grpc_channel* CoreChannelOf(grpc::Channel& channel);

/// A new completion queue on which calls are plucked by their tag, held in gRPC's C++
/// wrapper (which keeps the library initialised while it lives, and shuts the queue down
/// and drains it when destroyed). Making the first one starts gRPC's threads
/// (proto/thread.h).
std::unique_ptr<grpc::CompletionQueue> NewPluckQueue();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_GRPC_REACH_H_
