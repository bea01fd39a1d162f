// Races on purpose, so that a test can see ThreadSanitizer report them with the build's
// suppressions (suppressions_test.cc). The racing code is the project's, compiled like the
// program's; `threads` races two of the project's threads, `grpc` races the main thread
// with a callback that gRPC runs on a thread of its own, under gRPC's frames and with a
// thread that gRPC made: what the suppressions of gRPC's own reports must not hide.
//
//   planted_race_testbin threads|grpc
#include <grpcpp/alarm.h>
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "proto/thread.h"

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

}  // namespace
}  // namespace quorix::tsan_testing

int main(int argc, char** argv) {
  using namespace quorix::tsan_testing;  // NOLINT: the file's own namespace
  if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
    RaceThreads();
  } else if (argc == 2 && std::strcmp(argv[1], "grpc") == 0) {
    RaceGrpcCallback();
  } else {
    return 2;
  }
  std::printf("%ld\n", planted);
  return 0;
}
