#include "cli/commands/tunnel/stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/net/write_all.h"

namespace quorix::cli::tunnel {
namespace {

std::string Prefix(std::string_view op, std::string_view what) {
  std::string out(op);
  if (!what.empty()) {
    out += ' ';
    out += what;
  }
  return out;
}

Error AsWriteFailure(Error e) { return Error::Of(WriteFailedError{}, std::move(e)); }

}  // namespace

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

Error ClosedError(std::string_view op, std::string_view what) {
  return Error::Of(ClosedConnectionError{},
                   Prefix(op, what) + ": use of closed network connection");
}

Error TimeoutError(std::string_view op, std::string_view what) {
  return Error::Of(DeadlineExceededError{}, Prefix(op, what) + ": i/o timeout");
}

Error SysCallError(std::string_view op, std::string_view what, int err) {
  return Error::Of(SocketError(err), Prefix(op, what) + ": " + ErrnoText(err));
}

std::string SockaddrText(const void* addr, size_t len) {
  const auto* sa = static_cast<const sockaddr*>(addr);
  char host[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET && len >= sizeof(sockaddr_in)) {
    const auto* in = static_cast<const sockaddr_in*>(addr);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (sa->sa_family == AF_INET6 && len >= sizeof(sockaddr_in6)) {
    const auto* in6 = static_cast<const sockaddr_in6*>(addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return "?";
}

std::string LocalAddressOf(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
  return SockaddrText(&ss, len);
}

std::string RemoteAddressOf(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
  return SockaddrText(&ss, len);
}

SocketStream::SocketStream(int fd) : fd_(fd), remote_(RemoteAddressOf(fd)) {
  what_ = "tcp " + LocalAddressOf(fd) + "->" + remote_;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

SocketStream::~SocketStream() { ::close(fd_); }

Result<size_t> SocketStream::Read(std::span<char> buf) {
  for (;;) {
    if (closed_) return Fail(ClosedError("read", what_));
    const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) {
      if (closed_) return Fail(ClosedError("read", what_));
      return size_t{0};
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      net::WaitFd(fd_, POLLIN, &wake_);
      continue;
    }
    return Fail(SysCallError("read", what_, errno));
  }
}

Status SocketStream::Write(std::string_view data) {
  while (!data.empty()) {
    if (closed_) return Fail(AsWriteFailure(ClosedError("write", what_)));
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      net::WaitFd(fd_, POLLOUT, &wake_);
      continue;
    }
    if (closed_) return Fail(AsWriteFailure(ClosedError("write", what_)));
    return Fail(AsWriteFailure(SysCallError("write", what_, errno)));
  }
  return Ok();
}

void SocketStream::CloseWrite() { ::shutdown(fd_, SHUT_WR); }

void SocketStream::Close() {
  closed_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  wake_.Raise();
}

Result<size_t> StdioStream::Read(std::span<char> buf) {
  for (;;) {
    if (interrupted_) return Fail(TimeoutError("read", "/dev/stdin"));
    if (net::WaitFd(in_, POLLIN, &wake_) == net::WaitResult::kWoken) continue;
    const ssize_t n = ::read(in_, buf.data(), buf.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) continue;  // another reader was first
    return Fail(SysCallError("read", "/dev/stdin", errno));
  }
}

Status StdioStream::Write(std::string_view data) {
  if (const int err = net::WriteAll(out_, data); err != 0) {
    return Fail(AsWriteFailure(SysCallError("write", "/dev/stdout", err)));
  }
  return Ok();
}

void StdioStream::InterruptRead() {
  interrupted_ = true;
  wake_.Raise();
}

}  // namespace quorix::cli::tunnel
