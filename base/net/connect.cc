#include "base/net/connect.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorix::net {

Connected ConnectStream(const sockaddr* addr, socklen_t len,
                        std::optional<std::chrono::steady_clock::time_point> deadline,
                        const Waker* waker) {
  Connected out;
  const int fd = ::socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    out.error = errno;
    out.step = "socket";
    return out;
  }
  int err = ::connect(fd, addr, len) == 0 ? 0 : errno;
  if (err == EINPROGRESS) {
    switch (WaitFd(fd, POLLOUT, waker, deadline)) {
      case WaitResult::kWoken:
        ::close(fd);
        out.end = Connected::kWoken;
        return out;
      case WaitResult::kTimedOut:
        ::close(fd);
        out.end = Connected::kTimedOut;
        return out;
      case WaitResult::kReady: {
        socklen_t size = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
        break;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    out.error = err;
    out.step = "connect";
    return out;
  }
  out.end = Connected::kConnected;
  out.fd = fd;
  return out;
}

}  // namespace quorix::net
