#include "base/net/wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quorix::net {

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
Waker::~Waker() {
  if (fd_ >= 0) ::close(fd_);
}
void Waker::Raise() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}
void Waker::Lower() {
  uint64_t value = 0;
  [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
}

WaitResult WaitFd(int fd, short events, const Waker* waker,
                  std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    int timeout_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WaitResult::kTimedOut;
      timeout_ms = left.count() > 1'000'000 ? 1'000'000 : static_cast<int>(left.count());
    }
    pollfd fds[2] = {{fd, events, 0}, {waker != nullptr ? waker->fd() : -1, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kReady;
    }
    if (fds[1].revents != 0) return WaitResult::kWoken;
    if (fds[0].revents != 0) return WaitResult::kReady;
  }
}

}  // namespace quorix::net
