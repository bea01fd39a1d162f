// The point where gRPC hands a finished call back to the program, told to ThreadSanitizer.
//
// What a call returns (its status message, the response's bytes, the header and trailer,
// and the call's own memory that freeing them touches) was written on gRPC's threads: the
// timer thread writes the message of a deadline, the poller the bytes it read. gRPC orders
// those writes before the completion it hands back with its own locks and futexes, which the
// sanitizer cannot see (gRPC is built without it), and none of the program's code runs on
// gRPC's thread at that point, where a release could be told. So the thread that takes the
// results over reads them, and gives gRPC's buffers back, inside a GrpcHandBack scope that
// the sanitizer does not watch, into memory of its own; what the program then does with
// that memory (the caller's response and metadata written from it) stays watched outside
// the scope. Without the sanitizer the scope is empty, and both builds run the same code:
// the copies out of gRPC's memory are made in the release build too.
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
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
  }
  ~GrpcHandBack() {
#if QUORIX_THREAD_SANITIZED
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
  }
  GrpcHandBack(const GrpcHandBack&) = delete;
  GrpcHandBack& operator=(const GrpcHandBack&) = delete;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_GRPC_HAND_BACK_H_
