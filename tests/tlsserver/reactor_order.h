// The order in which gRPC runs one server reactor's steps (its constructor, then each
// callback, each on whichever of gRPC's threads), told to ThreadSanitizer: gRPC is built
// without the sanitizer, which so sees a reactor written on one of gRPC's threads and read
// on the next as a race. A step takes the reactor over first (ReactorTaken) and hands it
// back (ReactorHandedBack) right before the call that lets gRPC run the next step
// (StartRead, StartWriteAndFinish, Finish). Nothing without the sanitizer.
#ifndef QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_
#define QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_

#if QUORIX_THREAD_SANITIZED
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace quorix::testing {

inline void ReactorTaken([[maybe_unused]] void* reactor) {
#if QUORIX_THREAD_SANITIZED
  __tsan_acquire(reactor);
#endif
}

inline void ReactorHandedBack([[maybe_unused]] void* reactor) {
#if QUORIX_THREAD_SANITIZED
  __tsan_release(reactor);
#endif
}

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_
