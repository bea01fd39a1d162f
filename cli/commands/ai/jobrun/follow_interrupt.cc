#include "cli/commands/ai/jobrun/follow_interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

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

// Milliseconds until `ctx`'s deadline for poll(), -1 without one.
int PollTimeout(const vosdk::conn::CallContext& ctx) {
  auto deadline = ctx.Deadline();
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                           vosdk::conn::CallContext::Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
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
  const int cancelled = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (cancelled < 0) return false;
  bool interrupted = false;
  {
    auto registration = ctx.OnCancel([cancelled] {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(cancelled, &one, sizeof one);
    });
    pollfd fds[2] = {{pipe_[0], POLLIN, 0}, {cancelled, POLLIN, 0}};
    for (;;) {
      if (ctx.Done()) break;
      const int n = ::poll(fds, 2, PollTimeout(ctx));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (fds[0].revents != 0) {
        char byte = 0;
        interrupted = ::read(pipe_[0], &byte, 1) == 1;
        if (interrupted) break;
      }
      if (fds[1].revents != 0) break;
    }
  }
  ::close(cancelled);
  return interrupted;
}

SigintSubscription::SigintSubscription(Interrupts& interrupts) {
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
