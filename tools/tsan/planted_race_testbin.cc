// Races on purpose, so that a test can see ThreadSanitizer report them with the build's
// suppressions (suppressions_test.cc). The racing code is the project's, compiled like the
// program's; `threads` races two of the project's threads, `grpc` races the main thread
// with a callback that gRPC runs on a thread of its own, under gRPC's frames and with a
// thread that gRPC made: what the suppressions of gRPC's own reports must not hide.
// `waiting` races a thread of the project's with gRPC's log function, which gRPC calls on
// the main thread while that starts a blocking call (vosdk/conn/grpc_hand_back.h): the
// program's code stays watched there. `refused` races nothing: the main thread makes blocking
// calls to a port that refuses them, where gRPC writes each refusal on the waiting thread
// and reads it on its executor thread, which must not come out as a race of that thread.
//
//   planted_race_testbin threads|grpc|waiting|refused
#include <arpa/inet.h>
#include <google/protobuf/wrappers.pb.h>
#include <grpcpp/alarm.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/rpc_method.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/log.h"
#include "proto/thread.h"
#include "vosdk/conn/blocking_call.h"
#include "vosdk/conn/grpc_log.h"

namespace quorix::tsan_testing {
namespace {

// Written by both sides, unordered; read at the end, so that no write is left out.
long planted = 0;

[[gnu::noinline]] void PlantedWrite(long value) { planted = value; }

int RaceThreads() {
  std::atomic<bool> started{false};
  quorix::proto::Thread other([&] {
    started.store(true, std::memory_order_relaxed);
    PlantedWrite(1);
  });
  while (!started.load(std::memory_order_relaxed)) std::this_thread::yield();
  PlantedWrite(2);
  other.join();
  return 0;
}

// The callback writes only after the main thread has: had it run while Set still held
// gRPC's locks, the main thread's taking them would order its write after the callback's
// (the sanitizer sees the locks the libraries take), and nothing would be reported. The
// flags are relaxed, which orders nothing for the sanitizer.
int RaceGrpcCallback() {
  std::atomic<bool> written{false};
  std::atomic<bool> ran{false};
  grpc::Alarm alarm;
  alarm.Set(std::chrono::system_clock::now(), [&](bool) {
    while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
    PlantedWrite(1);
    ran.store(true, std::memory_order_relaxed);
  });
  PlantedWrite(2);
  written.store(true, std::memory_order_relaxed);
  while (!ran.load(std::memory_order_relaxed))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

// A loopback port bound and not listened on, whose connections are refused; -1 without one.
int RefusingPort(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    ::close(fd);
    return -1;
  }
  return ntohs(addr.sin_port);
}

// Blocking calls to the refusing port, each on a channel of its own (and subchannels of its
// own), so that each one connects while the main thread waits in it.
int RefusedCalls(int calls) {
  int fd = -1;
  const int port = RefusingPort(fd);
  if (port < 0) return 1;
  const std::string target = "127.0.0.1:" + std::to_string(port);
  int failed = 0;
  vosdk::conn::QueuePool queues;
  for (int i = 0; i < calls && failed == 0; ++i) {
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    auto channel = grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args);
    const grpc::internal::RpcMethod method("/test.Echo/Say", grpc::internal::RpcMethod::NORMAL_RPC,
                                           channel);
    const vosdk::conn::QueuePool::Lease queue = queues.Borrow();
    vosdk::conn::BlockingUnaryCall call(*channel, method, queue, std::chrono::seconds(10));
    google::protobuf::StringValue request;
    google::protobuf::StringValue response;
    if (call.Run(request, &response).error_code() != grpc::StatusCode::UNAVAILABLE) failed = 1;
  }
  ::close(fd);
  return failed;
}

// Writes when gRPC's trace of its interface tells, on the main thread, the start of the
// blocking call's batch, which gRPC logs inside the start (its other lines, the channel's
// making among them, come from outside the call's start and wait), racing with the thread
// of RaceWhileWaiting.
class PlantingHandler : public quorix::log::Handler {
 public:
  explicit PlantingHandler(std::thread::id main) : main_(main) {}
  bool Enabled(quorix::log::Level) const override { return true; }
  void Handle(const quorix::log::Record& record) override {
    if (std::this_thread::get_id() == main_ &&
        record.message.starts_with("grpc_call_start_batch(")) {
      PlantedWrite(1);
    }
  }

 private:
  const std::thread::id main_;
};

// gRPC's trace of its interface ("api") logs on the thread that calls it.
int RaceWhileWaiting() {
  vosdk::conn::RouteGrpcLogs(
      quorix::log::Logger(std::make_shared<PlantingHandler>(std::this_thread::get_id())));
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_DEBUG);
  grpc_tracer_set_enabled("api", 1);
  std::atomic<bool> written{false};
  quorix::proto::Thread other([&] {
    PlantedWrite(2);
    written.store(true, std::memory_order_relaxed);
  });
  while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
  const int failed = RefusedCalls(1);
  other.join();
  return failed;
}

}  // namespace
}  // namespace quorix::tsan_testing

int main(int argc, char** argv) {
  using namespace quorix::tsan_testing;  // NOLINT: the file's own namespace
  if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
    RaceThreads();
  } else if (argc == 2 && std::strcmp(argv[1], "grpc") == 0) {
    RaceGrpcCallback();
  } else if (argc == 2 && std::strcmp(argv[1], "waiting") == 0) {
    if (RaceWhileWaiting() != 0) return 1;
  } else if (argc == 2 && std::strcmp(argv[1], "refused") == 0) {
    if (RefusedCalls(8) != 0) return 1;
  } else {
    return 2;
  }
  std::printf("%ld\n", planted);
  return 0;
}
