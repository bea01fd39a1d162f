#include "vosdk/auth/ticker.h"

#include <gtest/gtest.h>

#include <thread>

namespace vosdk::auth {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(TickerTest, TicksEveryPeriodAfterAReset) {
  Ticker ticker(std::chrono::hours(1));
  ticker.Reset(milliseconds(20));
  const auto start = Clock::now();
  EXPECT_TRUE(ticker.Wait({}));
  EXPECT_TRUE(ticker.Wait({}));
  EXPECT_GE(Clock::now() - start, milliseconds(40));
  EXPECT_EQ(ticker.Period(), milliseconds(20));
}

TEST(TickerTest, AStoppedTickerWaitsUntilTheContextEnds) {
  Ticker ticker(milliseconds(1));
  ticker.Stop();
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(30));
  EXPECT_FALSE(ticker.Wait(ctx));
  EXPECT_EQ(ticker.Period(), milliseconds(1));
}

TEST(TickerTest, ACancellationWakesAWait) {
  Ticker ticker(std::chrono::hours(1));
  auto [ctx, cancel] = conn::CallContext().WithCancel();
  std::thread canceller([&] {
    std::this_thread::sleep_for(milliseconds(20));
    cancel();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(ticker.Wait(ctx));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  canceller.join();
}

TEST(TickerTest, AResetFromAnotherThreadMovesAWaitingTick) {
  Ticker ticker(std::chrono::hours(1));
  std::thread resetter([&] {
    std::this_thread::sleep_for(milliseconds(20));
    ticker.Reset(milliseconds(1));
  });
  EXPECT_TRUE(ticker.Wait({}));
  resetter.join();
}

TEST(TickerTest, MissedTicksDoNotPileUp) {
  // Periods long beside a loaded machine's stalls, so the second wait below always starts
  // well before its tick.
  Ticker ticker(milliseconds(1000));
  std::this_thread::sleep_for(milliseconds(3500));  // three periods nobody waits for
  EXPECT_TRUE(ticker.Wait({}));                     // one tick is ready
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(10));
  EXPECT_FALSE(ticker.Wait(ctx));  // the next is a whole period away
}

}  // namespace
}  // namespace vosdk::auth
