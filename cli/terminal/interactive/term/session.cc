#include "cli/terminal/interactive/term/session.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <ostream>

#include "base/signal_chain.h"
#include "base/terminal_modes.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::term {
namespace {

// Signals after which the terminal is restored before the signal takes its course.
constexpr int kRestoreSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                   SIGSEGV, SIGBUS, SIGFPE,  SIGILL};
// Signals handled at all while a session or route exists: the above, and the window-size
// change that event loops route.
constexpr int kHandledSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                   SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGWINCH};

constexpr int kSlots = 8;
constexpr size_t kMaxLeave = 255;

// What the signal handler needs to undo one open session. A slot is filled while
// `active` is false and published by setting it; whoever resets `active` first (End or
// the handler) does the undoing.
struct Slot {
  std::atomic<bool> active{false};
  std::atomic<bool> used{false};
  int tty_fd = -1;
  bool has_modes = false;
  termios saved{};
  int out_fd = -1;
  char leave[kMaxLeave];
  size_t leave_len = 0;
};

Slot g_slots[kSlots];
std::atomic<int> g_route[NSIG];  // the routed pipe's descriptor + 1; 0 for none
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];
std::mutex g_mu;
int g_users = 0;  // open sessions and routes; handlers are installed while above 0

bool IsRestoreSignal(int sig) {
  for (int s : kRestoreSignals) {
    if (s == sig) return true;
  }
  return false;
}

void UndoSlot(Slot& slot) {
  if (slot.out_fd >= 0 && slot.leave_len > 0) {
    size_t off = 0;
    while (off < slot.leave_len) {
      const ssize_t n = write(slot.out_fd, slot.leave + off, slot.leave_len - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
  }
  if (slot.has_modes) RestoreTerminalModes(slot.tty_fd, slot.saved);
}

// Async-signal-safe: atomics, write, tcsetattr, sigaction and raise only. The handler
// runs with the stop signals blocked: a write of `leave` to a terminal that stops
// background writers goes through, and the modes are put back only from the foreground.
void RestoreAllFromSignal() {
  for (int i = kSlots - 1; i >= 0; --i) {
    if (g_slots[i].active.exchange(false, std::memory_order_acq_rel)) UndoSlot(g_slots[i]);
  }
}

void CallPrevious(int sig, siginfo_t* info, void* uctx) {
  const struct sigaction& prev = g_previous[sig];
  if (prev.sa_flags & SA_SIGINFO) {
    if (prev.sa_sigaction != nullptr) prev.sa_sigaction(sig, info, uctx);
  } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN &&
             prev.sa_handler != nullptr) {
    prev.sa_handler(sig);
  }
}

void Handle(int sig, siginfo_t* info, void* uctx) {
  const int saved_errno = errno;
  if (const int fd = g_route[sig].load(std::memory_order_acquire) - 1; fd >= 0) {
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(fd, &b, 1);
    errno = saved_errno;
    return;
  }
  if (!IsRestoreSignal(sig)) {
    CallPrevious(sig, info, uctx);
    errno = saved_errno;
    return;
  }
  // The signal ends the process: from here on nothing stops it, whichever thread would.
  BeginEnding();
  RestoreAllFromSignal();
  // The signal is blocked while this handler runs: raised again under the disposition it had
  // before, it is delivered as soon as the handler returns (a fault re-faults the same way).
  sigaction(sig, &g_previous[sig], nullptr);
  raise(sig);
  errno = saved_errno;
}

void InstallLocked() {
  EnsureEndingHandler();
  for (int sig : kHandledSignals) {
    if (g_installed[sig]) continue;
    struct sigaction prev {};
    if (sigaction(sig, nullptr, &prev) != 0) continue;
    if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_sigaction = &Handle;
    act.sa_flags = SA_SIGINFO | SA_RESTART;
    act.sa_mask = EndingHandlerMask();
    g_previous[sig] = prev;
    if (sigaction(sig, &act, nullptr) == 0) g_installed[sig] = true;
  }
}

void UninstallLocked() {
  for (int sig : kHandledSignals) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
}

void AddUser() {
  std::lock_guard lock(g_mu);
  if (g_users++ == 0) {
    InstallLocked();
  }
}

void RemoveUser() {
  std::lock_guard lock(g_mu);
  if (--g_users == 0) UninstallLocked();
}

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

termios RawModes(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

Result<std::unique_ptr<TerminalSession>> TerminalSession::Begin(Options options) {
  std::unique_ptr<TerminalSession> s(new TerminalSession());
  const bool tty = IsTerminalFd(options.input_fd);
  bool has_modes = false;
  if (tty) {
    if (tcgetattr(options.input_fd, &s->saved_) != 0) {
      return Fail(fmt::format("read terminal modes: {}", ErrnoText(errno)));
    }
    has_modes = true;
  }
  if (options.leave.size() > kMaxLeave) options.leave.resize(kMaxLeave);

  AddUser();
  // Publish the undo record before anything changes, so a signal in between restores too.
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!g_slots[i].used.compare_exchange_strong(expected, true)) continue;
    Slot& slot = g_slots[i];
    slot.tty_fd = options.input_fd;
    slot.has_modes = has_modes;
    slot.saved = s->saved_;
    slot.out_fd = options.output_fd;
    std::memcpy(slot.leave, options.leave.data(), options.leave.size());
    slot.leave_len = options.leave.size();
    slot.active.store(true, std::memory_order_release);
    s->slot_ = i;
    break;
  }
  s->options_ = std::move(options);

  if (tty && s->options_.raw) {
    const termios raw = RawModes(s->saved_);
    if (tcsetattr(s->options_.input_fd, TCSANOW, &raw) != 0) {
      const int err = errno;
      s->options_.leave.clear();
      s->End();
      return Fail(fmt::format("enter raw mode: {}", ErrnoText(err)));
    }
    s->raw_ = true;
  }
  if (s->options_.output != nullptr && !s->options_.enter.empty()) {
    *s->options_.output << s->options_.enter;
    s->options_.output->flush();
  }
  return s;
}

TerminalSession::~TerminalSession() { End(); }

void TerminalSession::End() {
  if (slot_ < 0) return;
  Slot& slot = g_slots[slot_];
  // When a signal handler got here first it has undone everything already.
  if (slot.active.exchange(false, std::memory_order_acq_rel)) {
    if (options_.output != nullptr && !options_.leave.empty()) {
      *options_.output << options_.leave;
      options_.output->flush();
    }
    if (slot.has_modes) RestoreTerminalModes(slot.tty_fd, saved_);
  }
  slot.used.store(false, std::memory_order_release);
  slot_ = -1;
  RemoveUser();
}

SignalRoute::SignalRoute(std::initializer_list<int> signals, int write_fd) : signals_(signals) {
  AddUser();
  for (int sig : signals_) {
    if (sig > 0 && sig < NSIG) g_route[sig].store(write_fd + 1, std::memory_order_release);
  }
}

SignalRoute::~SignalRoute() {
  for (int sig : signals_) {
    if (sig > 0 && sig < NSIG) g_route[sig].store(0, std::memory_order_release);
  }
  RemoveUser();
}

}  // namespace quorix::cli::term
