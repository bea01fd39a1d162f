#include "base/signal_chain.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/proc_entries.h"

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
  sigaddset(&mask, SIGRTMAX);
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
std::optional<uint64_t> StatusMask(std::string_view status, std::string_view name) {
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
  const std::optional<uint64_t> ignored = StatusMask(status, "\nSigIgn:");
  const std::optional<uint64_t> caught = StatusMask(status, "\nSigCgt:");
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

namespace {

// Set by BeginEnding, once.
constinit std::atomic<bool> ending{false};

// Every stop signal ignored, a pending one dropped with it.
void IgnoreStops() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kStopSignals) ::sigaction(sig, &ignore, nullptr);
}

// Whether an ending signal was sent to the process, or to this thread, and waits to be
// handled: blocked here for the look, it is among those sigpending tells.
bool EndingSignalPending() {
  sigset_t endings;
  sigemptyset(&endings);
  for (int sig : kEndingSignals) sigaddset(&endings, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&endings, sig);
  sigset_t before, pending;
  ::pthread_sigmask(SIG_BLOCK, &endings, &before);
  const bool got = ::sigpending(&pending) == 0 && [&] {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&endings, sig) == 1 && sigismember(&pending, sig) == 1) return true;
    }
    return false;
  }();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return got;
}

// Whether another thread of the process runs a handler of an ending or fault signal: the
// mark of EndingHandlerMask is among the signals it blocks, which the kernel sets as the
// handler starts, and not every signal is (a thread that blocks them all, as a sanitizer's
// or a library's own may, is handed none). Read from /proc with system calls only.
bool AnotherThreadEnding() {
  const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return false;
  const long self = ::syscall(SYS_gettid);
  const uint64_t mark = uint64_t{1} << (SIGRTMAX - 1);
  // Every signal but the two no mask holds and the two the C library keeps for itself (32
  // and 33, under SIGRTMIN), which it takes out of any mask it is given.
  const auto bit = [](int sig) { return uint64_t{1} << (sig - 1); };
  const uint64_t every = ~(bit(SIGKILL) | bit(SIGSTOP) | bit(32) | bit(33));
  const bool found = AnyProcEntry(tasks, [&](const char* name, long tid) {
    if (tid == self) return false;
    char status[4096];
    const long got = ReadProcEntryFile(tasks, name, "status", status, sizeof status);
    if (got <= 0) return false;
    const std::optional<uint64_t> blocked =
        StatusMask(std::string_view(status, static_cast<size_t>(got)), "\nSigBlk:");
    return blocked && (*blocked & mark) != 0 && (*blocked & every) != every;
  });
  ::close(tasks);
  return found;
}

// Whether the process is ending or about to: BeginEnding was called, an ending signal waits
// to be handled, or another thread handles one.
bool EndingUnderWay() { return ending.load() || EndingSignalPending() || AnotherThreadEnding(); }

}  // namespace

void BeginEnding() {
  if (ending.exchange(true)) return;
  const int saved_errno = errno;
  // In this order: a stop another thread makes after the mark is dropped, and one it made
  // before the stops were ignored is undone by the continuation.
  IgnoreStops();
  ::kill(::getpid(), SIGCONT);
  errno = saved_errno;
}

bool EndingBegun() { return ending.load(); }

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
  // The ending comes first. A stop now could never be undone: the signal that ends the
  // process, handled on another thread or waiting to be, would stop with it, and the
  // continuation that a shell sends a stopped job it kills came already.
  if (EndingUnderWay()) {
    if (EndingBegun()) IgnoreStops();
    errno = saved_errno;
    return;
  }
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
  // Looked at again as late as can be: an ending begun meanwhile (its ignoring of the stop
  // undone by the default put here) goes first as well.
  const bool stop = !EndingUnderWay();
  if (stop) ::raise(sig);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  // Once the process is ending, the stops stay ignored.
  if (!EndingBegun()) ::sigaction(sig, &mine, nullptr);
  if (EndingBegun()) IgnoreStops();
  errno = saved_errno;
}

}  // namespace quorix
