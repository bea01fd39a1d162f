#include "base/net/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/net/wait.h"

namespace quorix::net {

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n >= 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFd(fd, POLLOUT, nullptr);
      continue;
    }
    return errno;
  }
  return 0;
}

}  // namespace quorix::net
