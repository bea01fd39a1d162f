// Waiting on a socket or other descriptor until it is ready, a deadline passes or another
// thread wakes the wait: the one wait of every loop that blocks on descriptors (tunnels,
// SSH sessions, the sign-in callback, the runner of child programs, the terminal's event
// loop).
//
//   net::Waker stop;                      // another thread calls stop.Raise()
//   switch (net::WaitFd(fd, POLLIN, &stop, deadline)) { ... }
//
//   pollfd fds[] = {{in, POLLIN, 0}, {out, POLLOUT, 0}};
//   net::WaitFds(fds, &stop, std::nullopt, &failure);   // then look at each revents
#ifndef QUORIX_BASE_NET_WAIT_H_
#define QUORIX_BASE_NET_WAIT_H_

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>

namespace quorix::net {

/// A signal that stays raised once raised (an eventfd), for waking a poll.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  void Raise();
  /// Lowers it again (for a signal that means "look again" rather than "stop").
  void Lower();
  int fd() const { return fd_; }

 private:
  int fd_;
};

/// How a wait ended.
enum class WaitResult { kReady, kWoken, kTimedOut };

/// Waits until `fd` has `events`, `waker` (when given) is raised or `deadline` passes. A
/// failed poll counts as ready: the call that follows reports the failure, or the caller
/// does from its errno in `*failure` (when given; else it is left as it was).
WaitResult WaitFd(int fd, short events, const Waker* waker,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                  int* failure = nullptr);

/// Waits until one of `fds` has one of its events (each entry's `revents` then says what it
/// has; an entry whose `fd` is negative is passed over), `waker` (when given) is raised or
/// `deadline` passes. A failed poll counts as ready with no `revents` set, as WaitFd's.
WaitResult WaitFds(std::span<pollfd> fds, const Waker* waker,
                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                   int* failure = nullptr);

}  // namespace quorix::net

#endif  // QUORIX_BASE_NET_WAIT_H_
