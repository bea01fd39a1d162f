#include "base/signal_chain.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>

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

void ChainEndingHandler(SignalAction handler, struct sigaction (&previous)[NSIG]) {
  // One action for every signal, made once.
  const struct sigaction act = ActionOf(handler, EndingHandlerMask());
  for (int sig : kEndingSignals) Chain(sig, act, previous);
  const int first_rt = SIGRTMIN, last_rt = SIGRTMAX;
  for (int sig = first_rt; sig <= last_rt; ++sig) Chain(sig, act, previous);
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
