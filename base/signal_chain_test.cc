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

void Earlier(int) {}

// The action a chained handler replaces is kept, to pass the signal on to; a signal that is
// ignored stays ignored. Both for one signal and for the ending signals at once.
TEST(SignalChainTest, TheReplacedActionIsKeptAndAnIgnoredSignalStaysIgnored) {
  const int rt = SIGRTMIN + 2;
  const struct {
    int sig;
    void (*before)(int);
  } cases[] = {{SIGUSR1, &Earlier},
               {SIGUSR2, SIG_IGN},
               {SIGWINCH, SIG_DFL},
               {rt, SIG_IGN},
               {SIGTERM, SIG_DFL}};
  struct sigaction saved[NSIG] {};
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &saved[sig]);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "the ending signals" : "one signal");
    for (const auto& c : cases) {
      struct sigaction earlier {};
      earlier.sa_handler = c.before;
      ASSERT_EQ(sigaction(c.sig, &earlier, nullptr), 0);
    }
    struct sigaction kept[NSIG] {};
    if (all) {
      ChainEndingHandler(&CountBlockedStops, kept);
    } else {
      for (const auto& c : cases) ChainHandler(c.sig, &CountBlockedStops, kept);
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(c.sig);
      if (all && !IsEndingSignal(c.sig)) continue;
      struct sigaction now {};
      ASSERT_EQ(sigaction(c.sig, nullptr, &now), 0);
      if (c.before == SIG_IGN) {
        EXPECT_EQ(now.sa_handler, SIG_IGN);
      } else {
        EXPECT_EQ(now.sa_sigaction, &CountBlockedStops);
        EXPECT_EQ(kept[c.sig].sa_handler, c.before);
      }
    }
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &saved[sig], nullptr);
  }
}

std::atomic<int> installs{0};
void CountInstall() { installs.fetch_add(1); }

// The program's ending handler is put in place by the install it named, at each need (the
// install does its work once); with none named nothing is.
TEST(SignalChainTest, EnsureEndingHandlerRunsTheNamedInstall) {
  EnsureEndingHandler();
  EXPECT_EQ(installs.load(), 0);
  SetEndingHandlerInstall(&CountInstall);
  EnsureEndingHandler();
  EnsureEndingHandler();
  EXPECT_EQ(installs.load(), 2);
  SetEndingHandlerInstall(nullptr);
  EnsureEndingHandler();
  EXPECT_EQ(installs.load(), 2);
}

}  // namespace
}  // namespace quorix
