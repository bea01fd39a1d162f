#include "base/signal_chain.h"

namespace quorix {

void ChainEndingHandler(SignalAction handler, struct sigaction (&previous)[NSIG]) {
  for (int sig : kEndingSignals) {
    struct sigaction prev {};
    if (::sigaction(sig, nullptr, &prev) != 0) continue;
    if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler == SIG_IGN) continue;
    previous[sig] = prev;
    struct sigaction act {};
    act.sa_sigaction = handler;
    act.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(sig, &act, nullptr);
  }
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

}  // namespace quorix
