// Where gRPC works on the program's thread, and where it hands a finished call back, told
// to ThreadSanitizer.
//
// gRPC is built without the sanitizer: the sanitizer sees neither its memory accesses nor
// the ordering its own locks and futexes make, only its calls into the sanitizer's
// interceptors (malloc, free, memcpy), under the program's frames of the thread that makes
// them. Two stretches of a call put such steps on the program's thread:
// - the start and the wait: the waiting thread runs gRPC's own closures, a connection
//   attempt's result among them, whose status ("Failed to connect to remote host:
//   Connection refused") gRPC writes there and reads on its executor thread after its
//   executor's lock;
// - the hand-back: what a call returns (its status message, the response's bytes, the
//   header and trailer, and the call's own memory that freeing them touches) was written on
//   gRPC's threads (the timer thread writes the message of a deadline, the poller the bytes
//   it read), ordered before the completion gRPC hands back, and none of the program's code
//   runs on gRPC's thread at that point, where a release could be told.
// Both run inside a GrpcHandBack scope that the sanitizer does not watch: the thread reads
// the results there into memory of its own and gives gRPC's buffers back; what the program
// then does with that memory (the caller's response and metadata written from it) stays
// watched outside the scope. The program's code that gRPC calls inside a scope (its log
// function) is watched again while it runs, under a GrpcHandBack::Watched. Without the
// sanitizer the scopes are empty, and both builds run the same code: the copies out of
// gRPC's memory are made in the release build too.
//
//   std::string text;
//   {
//     GrpcHandBack taken;
//     text = std::string(ViewOf(message));
//     grpc_slice_unref(message);
//   }
#ifndef QUORIX_VOSDK_CONN_GRPC_HAND_BACK_H_
#define QUORIX_VOSDK_CONN_GRPC_HAND_BACK_H_

#if QUORIX_THREAD_SANITIZED
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace vosdk::conn {

/// See the file comment: this thread's accesses, from construction to destruction, unseen
/// by the sanitizer (its writes too: the sanitizer ignores both together).
class GrpcHandBack {
 public:
  GrpcHandBack() {
#if QUORIX_THREAD_SANITIZED
    ++depth_;
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
  }
  ~GrpcHandBack() {
#if QUORIX_THREAD_SANITIZED
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    --depth_;
#endif
  }
  GrpcHandBack(const GrpcHandBack&) = delete;
  GrpcHandBack& operator=(const GrpcHandBack&) = delete;

  /// While one lives, this thread's accesses are watched again, whatever GrpcHandBack
  /// scopes it is in (on gRPC's own threads it is in none): for the program's code that
  /// gRPC calls back, such as its log function.
  class Watched {
   public:
    Watched() {
#if QUORIX_THREAD_SANITIZED
      for (int i = 0; i < lifted_; ++i) AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
      depth_ = 0;
#endif
    }
    ~Watched() {
#if QUORIX_THREAD_SANITIZED
      depth_ = lifted_;
      for (int i = 0; i < lifted_; ++i) AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

   private:
#if QUORIX_THREAD_SANITIZED
    const int lifted_ = depth_;
#endif
  };

 private:
#if QUORIX_THREAD_SANITIZED
  // The scopes this thread is in.
  static inline thread_local int depth_ = 0;
#endif
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_GRPC_HAND_BACK_H_
