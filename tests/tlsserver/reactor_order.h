// The order in which gRPC runs one server reactor's steps (its constructor, then each
// callback, each on whichever of gRPC's threads), told to ThreadSanitizer: gRPC is built
// without the sanitizer, which so sees a reactor written on one of gRPC's threads and read
// on the next as a race. A step takes the reactor over first (ReactorTaken) and hands it
// back (ReactorHandedBack) right before the call that lets gRPC run the next step
// (StartRead, StartWriteAndFinish, Finish). Nothing without the sanitizer.
//
// The call that hands a call's answer to gRPC (Finish with a status, StartWriteAndFinish)
// and the server's Shutdown run gRPC's code on the step's thread: it copies the status and
// reads the call's context that its own threads filled, and what it allocates there it
// reads and frees later on those threads, where no step of ours runs to take it over (the
// linker may have given it the instrumented copies of the standard library's templates it
// calls, whose accesses the sanitizer then sees as this thread's). A GrpcOwnAccesses scope
// around that one call hides this thread's accesses inside it: gRPC's own, since gRPC runs a
// reactor's next step (OnDone, say) on one of its threads, not inside the call; at worst a
// test server's own step would go unseen, never the program's code, which serves no gRPC.
#ifndef QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_
#define QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_

#if QUORIX_THREAD_SANITIZED
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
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

// See the file comment: the accesses of this thread, from construction to destruction,
// unseen by the sanitizer (its reads and writes alike).
class GrpcOwnAccesses {
 public:
  GrpcOwnAccesses() {
#if QUORIX_THREAD_SANITIZED
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
  }
  ~GrpcOwnAccesses() {
#if QUORIX_THREAD_SANITIZED
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
  }
  GrpcOwnAccesses(const GrpcOwnAccesses&) = delete;
  GrpcOwnAccesses& operator=(const GrpcOwnAccesses&) = delete;
};

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_REACTOR_ORDER_H_
