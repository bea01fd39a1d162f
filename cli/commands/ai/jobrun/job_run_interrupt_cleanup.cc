#include "cli/commands/ai/jobrun/job_run_interrupt_cleanup.h"

#include <atomic>

#include "base/signal_chain.h"

namespace quorix::cli::ai {
namespace {

std::atomic<bool> held{false};

void OnInterrupt(int) { held.store(true); }

}  // namespace

InterruptCleanup::InterruptCleanup() {
  // The removal first: the disposition given back on arming is then the one that removes.
  quorix::EnsureEndingHandler();
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0) return;
  // An ignored interrupt ends nothing and needs no holding.
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
  held.store(false);
  struct sigaction sa {};
  sa.sa_handler = &OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  holding_ = ::sigaction(SIGINT, &sa, &previous_) == 0;
}

InterruptCleanup::~InterruptCleanup() { Arm(); }

void InterruptCleanup::Arm() {
  if (!holding_) return;
  holding_ = false;
  ::sigaction(SIGINT, &previous_, nullptr);
  if (held.exchange(false)) ::raise(SIGINT);
}

}  // namespace quorix::cli::ai
