#include "base/net/wait.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace quorix::net {
namespace {

// The descriptors most waits watch fit on the stack beside the waker's.
constexpr size_t kOnStack = 8;

WaitResult WaitAll(std::span<pollfd> all, const Waker* waker,
                   std::optional<std::chrono::steady_clock::time_point> deadline, int* failure) {
  const std::span<pollfd> fds = all.first(all.size() - 1);
  all.back() = {waker != nullptr ? waker->fd() : -1, POLLIN, 0};
  for (;;) {
    int timeout_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WaitResult::kTimedOut;
      timeout_ms = left.count() > 1'000'000 ? 1'000'000 : static_cast<int>(left.count());
    }
    const int n = ::poll(all.data(), all.size(), timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (failure != nullptr) *failure = errno;
      for (pollfd& p : fds) p.revents = 0;
      return WaitResult::kReady;
    }
    if (all.back().revents != 0) return WaitResult::kWoken;
    for (const pollfd& p : fds) {
      if (p.revents != 0) return WaitResult::kReady;
    }
  }
}

}  // namespace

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
                  std::optional<std::chrono::steady_clock::time_point> deadline, int* failure) {
  pollfd fds[2] = {{fd, events, 0}, {}};
  return WaitAll(fds, waker, deadline, failure);
}

WaitResult WaitFds(std::span<pollfd> fds, const Waker* waker,
                   std::optional<std::chrono::steady_clock::time_point> deadline, int* failure) {
  std::array<pollfd, kOnStack + 1> small;
  std::vector<pollfd> large;
  std::span<pollfd> all;
  if (fds.size() <= kOnStack) {
    all = std::span(small).first(fds.size() + 1);
  } else {
    large.resize(fds.size() + 1);
    all = large;
  }
  std::copy(fds.begin(), fds.end(), all.begin());
  const WaitResult result = WaitAll(all, waker, deadline, failure);
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  return result;
}

}  // namespace quorix::net
