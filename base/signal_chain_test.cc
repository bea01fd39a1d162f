#include "base/signal_chain.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace quorix {
namespace {

std::atomic<int> blocked_stops{-1};
struct sigaction chained[NSIG];

// Counts the stop signals blocked while it runs.
void CountBlockedStops(int, siginfo_t*, void*) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  int count = 0;
  for (int sig : kStopSignals) count += sigismember(&mask, sig) == 1 ? 1 : 0;
  blocked_stops.store(count);
}

// An ending signal's handler runs with every stop signal blocked, so that nothing stops
// the process inside it; a stop's handler runs with none but its own (blocked in any
// handler), so that it can stop it.
TEST(SignalChainTest, AnEndingHandlerRunsWithTheStopsBlockedAndAStopsWithout) {
  const struct {
    int sig;
    int want;
  } cases[] = {{SIGUSR1, 3}, {SIGTTIN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    struct sigaction before {};
    ASSERT_EQ(sigaction(c.sig, nullptr, &before), 0);
    ChainHandler(c.sig, &CountBlockedStops, chained);
    blocked_stops.store(-1);
    raise(c.sig);
    EXPECT_EQ(blocked_stops.load(), c.want);
    sigaction(c.sig, &before, nullptr);
  }
}

}  // namespace
}  // namespace quorix
