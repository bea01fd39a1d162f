// An output stream that takes every text and keeps none: where a command's output goes
// when it is not to be shown (a spinner, another program's progress, off a terminal).
//
//   NullStream discard;
//   std::ostream& out = on_terminal ? std::cout : discard;
#ifndef QUORIX_BASE_NULL_STREAM_H_
#define QUORIX_BASE_NULL_STREAM_H_

#include <ostream>
#include <streambuf>

namespace quorix {

/// The buffer behind NullStream: every write succeeds and goes nowhere.
class NullStreamBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

/// See the file comment. Its buffer is a base made before the stream that writes to it.
class NullStream : private NullStreamBuffer, public std::ostream {
 public:
  NullStream() : std::ostream(static_cast<NullStreamBuffer*>(this)) {}
  NullStream(const NullStream&) = delete;
  NullStream& operator=(const NullStream&) = delete;
};

}  // namespace quorix

#endif  // QUORIX_BASE_NULL_STREAM_H_
