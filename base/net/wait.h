// Waiting on a socket or other descriptor until it is ready, a deadline passes or another
// thread wakes the wait, for the code that runs its own blocking network loops (tunnels,
// SSH sessions).
//
//   net::Waker stop;                      // another thread calls stop.Raise()
//   switch (net::WaitFd(fd, POLLIN, &stop, deadline)) { ... }
#ifndef QUORIX_BASE_NET_WAIT_H_
#define QUORIX_BASE_NET_WAIT_H_

#include <chrono>
#include <optional>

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
/// failed poll counts as ready: the call that follows reports the failure.
WaitResult WaitFd(int fd, short events, const Waker* waker,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace quorix::net

#endif  // QUORIX_BASE_NET_WAIT_H_
