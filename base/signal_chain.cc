#include "base/signal_chain.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorix {

namespace {

bool IsStopSignal(int sig) {
  for (int stop : kStopSignals) {
    if (stop == sig) return true;
  }
  return false;
}

}  // namespace

sigset_t EndingHandlerMask() {
  sigset_t mask;
  sigemptyset(&mask);
  for (int sig : kStopSignals) sigaddset(&mask, sig);
  return mask;
}

namespace {

// The action that puts `handler` on a signal, with the mask `mask`.
struct sigaction ActionOf(SignalAction handler, const sigset_t& mask) {
  struct sigaction act {};
  act.sa_sigaction = handler;
  act.sa_flags = SA_SIGINFO | SA_RESTART;
  act.sa_mask = mask;
  return act;
}

// Installs `act` on `sig` unless it is ignored (there is nothing to chain to), the action
// it replaces kept first: a handler that another thread runs at once passes the signal on
// to it. The one part of the program that may change an action meanwhile is the one
// installing it (EnsureEndingHandler comes before any other).
void Chain(int sig, const struct sigaction& act, struct sigaction (&previous)[NSIG]) {
  struct sigaction prev {};
  if (::sigaction(sig, nullptr, &prev) != 0) return;
  if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler == SIG_IGN) return;
  previous[sig] = prev;
  ::sigaction(sig, &act, nullptr);
}

}  // namespace

void ChainHandler(int sig, SignalAction handler, struct sigaction (&previous)[NSIG]) {
  // A stop's handler stops the process by the default action; any other may be ending it.
  sigset_t mask;
  if (IsStopSignal(sig)) {
    sigemptyset(&mask);
  } else {
    mask = EndingHandlerMask();
  }
  Chain(sig, ActionOf(handler, mask), previous);
}

bool IsEndingSignal(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
  for (int ending : kEndingSignals) {
    if (ending == sig) return true;
  }
  return false;
}

namespace {

// What the kernel says of the signals' actions (/proc/self/status): bit `sig - 1` of
// `ignored` set where the action is to ignore it, of `caught` where a handler is in place.
struct Dispositions {
  uint64_t ignored = 0;
  uint64_t caught = 0;
};

// The mask after `name` in `status` ("SigIgn:\t0000000000001000\n"), or nullopt.
std::optional<uint64_t> MaskOf(std::string_view status, std::string_view name) {
  const size_t at = status.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + name.size();
  while (i < status.size() && (status[i] == '\t' || status[i] == ' ')) ++i;
  uint64_t mask = 0;
  int digits = 0;
  for (; i < status.size() && digits < 16; ++i, ++digits) {
    const char c = status[i];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) break;
    mask = mask << 4 | static_cast<uint64_t>(v);
  }
  if (digits == 0) return std::nullopt;
  return mask;
}

std::optional<Dispositions> ReadDispositions() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[8192];
  size_t size = 0;
  for (ssize_t n;
       size < sizeof buffer && (n = ::read(fd, buffer + size, sizeof buffer - size)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  const std::string_view status(buffer, size);
  const std::optional<uint64_t> ignored = MaskOf(status, "\nSigIgn:");
  const std::optional<uint64_t> caught = MaskOf(status, "\nSigCgt:");
  if (!ignored || !caught) return std::nullopt;
  return Dispositions{*ignored, *caught};
}

}  // namespace

void ChainEndingHandler(SignalAction handler, struct sigaction (&previous)[NSIG]) {
  // One action for every signal, made once.
  const struct sigaction act = ActionOf(handler, EndingHandlerMask());
  // Most signals are at their default action here: the kernel tells which in one read, and
  // each of those takes the handler in one call, its old action written into `previous` as
  // it is replaced (until it is, `previous` holds the default action, which it is). Only a
  // signal already caught is read first (its handler must be kept before another thread
  // runs the new one), and an ignored one is left alone. Where the kernel does not tell,
  // every signal is read first.
  const std::optional<Dispositions> known = ReadDispositions();
  const auto chain = [&](int sig) {
    const uint64_t bit = uint64_t{1} << (sig - 1);
    if (!known || sig > 64 || (known->caught & bit) != 0) {
      Chain(sig, act, previous);
      return;
    }
    if ((known->ignored & bit) != 0) return;
    previous[sig] = {};
    if (::sigaction(sig, &act, &previous[sig]) != 0) return;
    // Ignored meanwhile by another part of the program: it stays so.
    if ((previous[sig].sa_flags & SA_SIGINFO) == 0 && previous[sig].sa_handler == SIG_IGN) {
      ::sigaction(sig, &previous[sig], nullptr);
    }
  };
  for (int sig : kEndingSignals) chain(sig);
  const int first_rt = SIGRTMIN, last_rt = SIGRTMAX;
  for (int sig = first_rt; sig <= last_rt; ++sig) chain(sig);
}

namespace {

constinit std::atomic<void (*)()> ending_handler_install{nullptr};

}  // namespace

void SetEndingHandlerInstall(void (*install)()) { ending_handler_install.store(install); }

void EnsureEndingHandler() {
  if (void (*install)() = ending_handler_install.load(); install != nullptr) install();
}

void ChainStopHandler(SignalAction handler, struct sigaction (&previous)[NSIG]) {
  // A stop's handler stops the process by the default action.
  sigset_t none;
  sigemptyset(&none);
  const struct sigaction act = ActionOf(handler, none);
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int sig : kStopSignals) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  for (int sig : kStopSignals) Chain(sig, act, previous);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void PassEndingSignalOn(int sig, siginfo_t* info, void* context, const struct sigaction& previous,
                        void (*before_default)()) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
    return;
  }
  if (before_default != nullptr) before_default();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void PassStopSignalOn(int sig, siginfo_t* info, void* context, const struct sigaction& previous) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(sig);
    return;
  }
  const int saved_errno = errno;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  ::sigaction(sig, &dfl, &mine);
  // Delivered as the mask is given back, which the stop holds until SIGCONT; the
  // handler's mask, with `sig` blocked again, is back before the handler is.
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, sig);
  sigset_t mask;
  ::pthread_sigmask(SIG_UNBLOCK, &just, &mask);
  ::raise(sig);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(sig, &mine, nullptr);
  errno = saved_errno;
}

}  // namespace quorix
