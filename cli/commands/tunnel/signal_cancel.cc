#include "cli/commands/tunnel/signal_cancel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace quorix::cli::tunnel {
namespace {

// The write end of the live SignalCancel's pipe (one at a time), for the handler.
std::atomic<int> signal_pipe{-1};

void OnSignal(int signo) {
  const int saved = errno;
  const int fd = signal_pipe.load();
  if (fd >= 0) {
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SignalCancel::SignalCancel(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  signal_pipe.store(pipe_[1]);
  struct sigaction sa {};
  sa.sa_handler = &OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &old_int_);
  ::sigaction(SIGTERM, &sa, &old_term_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old_pipe_);
  watcher_ = std::thread([this] {
    pollfd fds[2] = {{pipe_[0], POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0 && errno == EINTR) continue;
      if (fds[1].revents != 0) return;
      if (fds[0].revents != 0) {
        on_signal_();
        return;
      }
    }
  });
}

SignalCancel::~SignalCancel() {
  if (pipe_[0] < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(stop_, &one, sizeof one);
  watcher_.join();
  ::sigaction(SIGINT, &old_int_, nullptr);
  ::sigaction(SIGTERM, &old_term_, nullptr);
  ::sigaction(SIGPIPE, &old_pipe_, nullptr);
  signal_pipe.store(-1);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
  ::close(stop_);
}

}  // namespace quorix::cli::tunnel
