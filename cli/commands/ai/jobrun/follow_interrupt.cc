#include "cli/commands/ai/jobrun/follow_interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/net/wait.h"
#include "base/signal_chain.h"

namespace quorix::cli::ai {
namespace {

// The write end of the live subscription's channel, for the handler.
std::atomic<int> sigint_fd{-1};

void OnSigint(int) {
  const int saved = errno;
  const int fd = sigint_fd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

Interrupts::Interrupts() {
  // A pipe of one byte's worth of meaning: a full pipe drops further interrupts.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

Interrupts::~Interrupts() {
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
}

void Interrupts::Notify() {
  if (pipe_[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(pipe_[1], &byte, 1);
}

bool Interrupts::Wait(const vosdk::conn::CallContext& ctx) {
  net::Waker cancelled;
  auto registration = ctx.OnCancel([&cancelled] { cancelled.Raise(); });
  while (!ctx.Done()) {
    const net::WaitResult woke = net::WaitFd(pipe_[0], POLLIN, &cancelled, ctx.Deadline());
    // An interrupt that came with the end of `ctx` still counts.
    char byte = 0;
    if (woke != net::WaitResult::kTimedOut && ::read(pipe_[0], &byte, 1) == 1) return true;
    if (woke != net::WaitResult::kReady) return false;
  }
  return false;
}

SigintSubscription::SigintSubscription(Interrupts& interrupts) {
  quorix::EnsureEndingHandler();
  previous_fd_ = sigint_fd.exchange(interrupts.pipe_[1]);
  struct sigaction sa {};
  sa.sa_handler = &OnSigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &previous_);
}

SigintSubscription::~SigintSubscription() {
  ::sigaction(SIGINT, &previous_, nullptr);
  sigint_fd.store(previous_fd_);
}

}  // namespace quorix::cli::ai
