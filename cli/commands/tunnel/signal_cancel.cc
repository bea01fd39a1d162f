#include "cli/commands/tunnel/signal_cancel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/signal_chain.h"
#include "proto/thread.h"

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
  signal_pipe.store(pipe_[1]);
  // The program's ending handler lies under this one, and is back after it.
  quorix::EnsureEndingHandler();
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
  watcher_ = quorix::proto::Thread([this] {
    if (net::WaitFd(pipe_[0], POLLIN, &stop_) == net::WaitResult::kReady) on_signal_();
  });
}

SignalCancel::~SignalCancel() {
  if (pipe_[0] < 0) return;
  stop_.Raise();
  watcher_.join();
  ::sigaction(SIGINT, &old_int_, nullptr);
  ::sigaction(SIGTERM, &old_term_, nullptr);
  ::sigaction(SIGPIPE, &old_pipe_, nullptr);
  signal_pipe.store(-1);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

}  // namespace quorix::cli::tunnel
