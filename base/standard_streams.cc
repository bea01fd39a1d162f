#include "base/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorix {

void FillClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: the ones below it are open by now. Not closed
    // on exec: a child is handed the same failing stream.
    const int filled = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (filled >= 0 && filled != fd) {
      ::dup2(filled, fd);
      ::close(filled);
    }
  }
}

}  // namespace quorix
