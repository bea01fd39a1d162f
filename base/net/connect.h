// A TCP connect that a deadline and a waker bound: the one place the program opens a
// stream socket to an address it has resolved itself (the tunnel's dial, the workload
// shell's SSH connection). Callers word the outcome as their own errors.
//
//   net::Connected c = net::ConnectStream(addr, len, deadline, &cancelled);
//   if (c.end == net::Connected::kConnected) use(c.fd);
#ifndef QUORIX_BASE_NET_CONNECT_H_
#define QUORIX_BASE_NET_CONNECT_H_

#include <sys/socket.h>

#include <chrono>
#include <optional>

#include "base/net/wait.h"

namespace quorix::net {

/// How ConnectStream ended.
struct Connected {
  enum End {
    kConnected,  ///< `fd` is the connected socket, non-blocking and close-on-exec
    kFailed,     ///< `error` is the errno of `step`
    kTimedOut,   ///< the deadline passed first
    kWoken,      ///< the waker was raised first
  };
  End end = kFailed;
  int fd = -1;
  int error = 0;
  const char* step = "";  ///< "socket" or "connect"
};

/// Opens a stream socket of `addr`'s family and connects it to `addr`, waiting until
/// `deadline` (none: as long as it takes) or until `waker` (when given) is raised. Every
/// end but kConnected leaves no socket open.
Connected ConnectStream(const sockaddr* addr, socklen_t len,
                        std::optional<std::chrono::steady_clock::time_point> deadline,
                        const Waker* waker = nullptr);

}  // namespace quorix::net

#endif  // QUORIX_BASE_NET_CONNECT_H_
