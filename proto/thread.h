// Every thread the program starts, its own and gRPC's, starts after the run's schema is
// registered: the files the run said it needs (RegisterRunSchema), else the whole schema.
// The quorix command registers the schema's files lazily (descriptors.h), and
// a registration writes the descriptor pool's database without the pool's lock: while a
// second thread may touch descriptors, no file may still be registering. So the program
// starts its threads only as a Thread, and makes the gRPC objects that start gRPC's own
// threads (credentials, channels, completion queues: the first one initialises the
// library, which starts its timer and executor threads) only after PrepareForThreads.
// scripts/check-layers fails on a thread or gRPC start anywhere else in the program's code
// (the `threads` lines of scripts/layers.txt name the few files that may).
//
//   proto::Thread worker([&] { Loop(); });  // as std::thread, the run's schema registered first
//   worker.join();
//
// Test programs check the rule: there the registration fails when a second thread already
// runs (descriptors.h).
#ifndef QUORIX_PROTO_THREAD_H_
#define QUORIX_PROTO_THREAD_H_

#include <thread>
#include <utility>

#include "proto/descriptors.h"

namespace quorix::proto {

// Weak here: the schema's code is linked whole wherever it is linked (quorix_proto), and a
// program without it has no file to register, so code that starts threads needs no link
// to the schema for it.
[[gnu::weak]] void PrepareSchemaForThreads();

/// Registers the run's schema: what RegisterRunSchema registered, else every schema file
/// not yet registered (descriptors.h). Called before anything that starts a thread.
inline void PrepareForThreads() {
  if (PrepareSchemaForThreads != nullptr) PrepareSchemaForThreads();
}

/// A std::thread whose start waits for the schema's registration. Joining, detaching and
/// destruction behave as std::thread's.
class Thread {
 public:
  Thread() noexcept = default;

  /// Registers the schema, then runs `f(args...)` on a new thread.
  template <class F, class... Args>
  explicit Thread(F&& f, Args&&... args)
      : thread_((PrepareForThreads(), std::forward<F>(f)), std::forward<Args>(args)...) {}

  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&&) noexcept = default;

  bool joinable() const noexcept { return thread_.joinable(); }
  void join() { thread_.join(); }
  void detach() { thread_.detach(); }
  std::thread::id get_id() const noexcept { return thread_.get_id(); }

 private:
  std::thread thread_;
};

}  // namespace quorix::proto

#endif  // QUORIX_PROTO_THREAD_H_
