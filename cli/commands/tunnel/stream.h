// Byte streams of a tunnel: a local TCP connection, standard input and output as one
// stream, and (tls_stream.h) the TLS connection to the edge.
//
// A stream may be read on one thread, written on another and closed on a third: Close
// wakes the blocked calls, which then fail with a closed-connection error. The file
// descriptor itself is released only when the stream is destroyed, so no call ever sees
// a descriptor number that was reused meanwhile.
//
//   SocketStream local(accepted_fd);
//   auto n = local.Read(buf);      // 0 at the end of the stream
//   local.CloseWrite();            // the peer reads the end; reading goes on
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_STREAM_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_STREAM_H_

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/net/wait.h"
#include "base/result.h"

namespace quorix::cli::tunnel {

/// A call on a stream that was closed meanwhile ("use of closed network connection").
struct ClosedConnectionError : ErrorKind {};
/// A read broken off on purpose, as by a read deadline in the past ("i/o timeout").
struct DeadlineExceededError : ErrorKind {};
/// A failed system call on a socket or file; `code` is its errno value.
struct SocketError : ErrorKind {
  explicit SocketError(int c) : code(c) {}
  int code;
};
/// A failed write to a stream's destination (rather than a read of its source).
struct WriteFailedError : ErrorKind {};

/// The system's text for `err`, starting lower case ("connection reset by peer").
std::string ErrnoText(int err);
/// "<op> <what>: use of closed network connection", of kind ClosedConnectionError.
Error ClosedError(std::string_view op, std::string_view what);
/// "<op> <what>: i/o timeout", of kind DeadlineExceededError.
Error TimeoutError(std::string_view op, std::string_view what);
/// "<op> <what>: <reason of err>", of kind SocketError{err}.
Error SysCallError(std::string_view op, std::string_view what, int err);

/// One end of a byte stream; see the file comment.
class Stream {
 public:
  virtual ~Stream() = default;
  /// Up to `buf.size()` bytes; 0 at the end of the stream.
  virtual Result<size_t> Read(std::span<char> buf) = 0;
  /// Writes all of `data`; errors are of kind WriteFailedError.
  virtual Status Write(std::string_view data) = 0;
  /// Ends the sending side while the receiving side stays open; errors are ignored.
  virtual void CloseWrite() = 0;
  /// Ends both sides and wakes the calls blocked on the stream.
  virtual void Close() = 0;
};

/// The text of a socket address ("127.0.0.1:5000", "[::1]:5000").
std::string SockaddrText(const void* addr, size_t len);
/// The local and the remote address of a connected socket.
std::string LocalAddressOf(int fd);
std::string RemoteAddressOf(int fd);

/// A connected TCP socket; owns the descriptor, which it makes non-blocking.
class SocketStream : public Stream {
 public:
  explicit SocketStream(int fd);
  ~SocketStream() override;

  Result<size_t> Read(std::span<char> buf) override;
  Status Write(std::string_view data) override;
  /// Shuts down the sending side (the peer reads the end of the stream).
  void CloseWrite() override;
  void Close() override;

  /// The peer's address.
  const std::string& RemoteAddress() const { return remote_; }

 private:
  int fd_;
  std::string what_;  // "tcp <local>-><remote>"
  std::string remote_;
  std::atomic<bool> closed_{false};
  net::Waker wake_;
};

/// Standard input and output as one stream (they are not owned and never closed).
/// CloseWrite and Close break off the pending read of the input and fail every later
/// one with a deadline error, whatever the input is (a pipe, a terminal, a file), so the
/// reading side ends even while the input stays open.
class StdioStream : public Stream {
 public:
  StdioStream(int in_fd, int out_fd) : in_(in_fd), out_(out_fd) {}

  Result<size_t> Read(std::span<char> buf) override;
  Status Write(std::string_view data) override;
  void CloseWrite() override { InterruptRead(); }
  void Close() override { InterruptRead(); }

  void InterruptRead();

 private:
  int in_;
  int out_;
  std::atomic<bool> interrupted_{false};
  net::Waker wake_;
};

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_STREAM_H_
