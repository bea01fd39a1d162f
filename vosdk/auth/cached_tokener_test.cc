#include "vosdk/auth/cached_tokener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "base/testing/error_matchers.h"
#include "proto/thread.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/scripted_tokener.h"

namespace vosdk::auth {
namespace {

using quorix::IsErrorKind;
using quorix::IsOk;
using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using testing::FakeClock;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::RecordingMetrics;
using testing::TypedScriptedTokener;

// A gate that holds the wrapped source's calls until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mu_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

void WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(milliseconds(2));
}

class CachedTokenerTest : public ::testing::Test {
 protected:
  std::shared_ptr<CachedServiceTokener> Make(CacheRefreshSettings settings = {}) {
    // The callers below run on threads of the test's own, beside those the cache starts.
    quorix::proto::PrepareForThreads();
    auto [logger, capture] = LogCapture::Make();
    logs = capture;
    if (!settings.clock) settings.clock = clock.AsClock();
    return NewCachedTokener(inner, {WithMetrics(sink), std::make_shared<LoggerOption>(logger),
                                    WithCacheRefreshSettings(settings)});
  }

  FakeClock clock;
  std::shared_ptr<TypedScriptedTokener> inner =
      std::make_shared<TypedScriptedTokener>("token-exchange");
  std::shared_ptr<RecordingMetrics> sink = std::make_shared<RecordingMetrics>();
  std::shared_ptr<LogCapture> logs;
};

TEST_F(CachedTokenerTest, ConcurrentCallersShareOneRequest) {
  Gate gate;
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    gate.Pass();
    return BearerToken{"shared", {}};
  };
  auto cached = Make();
  std::vector<std::future<quorix::Result<BearerToken>>> callers;
  for (int i = 0; i < 10; ++i) {
    callers.push_back(std::async(std::launch::async, [&] { return cached->BearerToken({}); }));
  }
  WaitFor([&] { return inner->token_calls == 1; });
  std::this_thread::sleep_for(milliseconds(50));  // let every caller join
  gate.Open();
  for (auto& caller : callers) {
    quorix::Result<BearerToken> t = caller.get();
    ASSERT_THAT(t, IsOk());
    EXPECT_EQ(t->token, "shared");
  }
  EXPECT_EQ(inner->token_calls, 1);
  EXPECT_THAT(sink->Events(), Each(::testing::AnyOf("CacheMiss kind=token-exchange result=success",
                                                    "CacheHit kind=token-exchange")));
}

TEST_F(CachedTokenerTest, ASharedFailureReachesEveryCallerAndCachesNothing) {
  Gate gate;
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    gate.Pass();
    return quorix::Fail("exchange failed");
  };
  auto cached = Make();
  std::vector<std::future<quorix::Result<BearerToken>>> callers;
  for (int i = 0; i < 10; ++i) {
    callers.push_back(std::async(std::launch::async, [&] { return cached->BearerToken({}); }));
  }
  WaitFor([&] { return inner->token_calls == 1; });
  std::this_thread::sleep_for(milliseconds(50));
  gate.Open();
  for (auto& caller : callers)
    EXPECT_THAT(caller.get(), quorix::IsErrorWithMessage("exchange failed"));
  const int calls = inner->token_calls;
  EXPECT_THAT(cached->BearerToken({}), quorix::IsErrorWithMessage("exchange failed"));
  EXPECT_EQ(inner->token_calls, calls + 1);
}

TEST_F(CachedTokenerTest, ACancelledCallerStopsWaitingWhileTheRequestRunsOn) {
  Gate gate;
  std::atomic<bool> inner_saw_cancel{false};
  inner->on_token = [&](const conn::CallContext& ctx) -> quorix::Result<BearerToken> {
    gate.Pass();
    inner_saw_cancel = ctx.Done();
    return BearerToken{"late", {}};
  };
  auto cached = Make();
  auto [ctx, cancel] = conn::CallContext().WithCancel();
  auto caller = std::async(std::launch::async, [&, c = ctx] { return cached->BearerToken(c); });
  WaitFor([&] { return inner->token_calls == 1; });
  cancel();
  EXPECT_THAT(caller.get(), IsErrorKind<conn::ContextCanceledError>());
  gate.Open();
  WaitFor([&] { return cached->BearerToken(ContextWithTokenAcquireAttempt({}, 0)).has_value(); });
  EXPECT_EQ(cached->BearerToken({})->token, "late");
  EXPECT_EQ(inner->token_calls, 1);
  EXPECT_FALSE(inner_saw_cancel);
  EXPECT_THAT(sink->Events(), Contains("CacheHit kind=token-exchange"));
}

TEST_F(CachedTokenerTest, AnEndedContextFailsAtOnce) {
  inner->on_token = [](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t", {}};
  };
  auto cached = Make();
  auto [ctx, cancel] = conn::CallContext().WithCancel();
  cancel();
  EXPECT_THAT(cached->BearerToken(ctx), IsErrorKind<conn::ContextCanceledError>());
  EXPECT_EQ(inner->token_calls, 0);
}

TEST_F(CachedTokenerTest, TheRequestKeepsTheCallersMetadataButNotItsDeadline) {
  std::string seen_metadata;
  bool had_deadline_of_caller = true;
  int seen_attempt = 0;
  inner->on_token = [&](const conn::CallContext& ctx) -> quorix::Result<BearerToken> {
    seen_metadata = std::string(ctx.Outgoing().First("x-request-id"));
    // The caller's deadline is 1 h away; the request's is the 5 s budget.
    had_deadline_of_caller = ctx.Deadline() > std::chrono::steady_clock::now() + seconds(60);
    seen_attempt = TokenAcquireAttempt(ctx, 0);
    return BearerToken{"t", {}};
  };
  auto cached = Make();
  conn::Metadata md;
  md.Set("x-request-id", "req-1");
  auto [ctx, cancel] = conn::CallContext().WithOutgoing(md).WithTimeout(std::chrono::hours(1));
  ASSERT_THAT(cached->BearerToken(ctx), IsOk());
  EXPECT_EQ(seen_metadata, "req-1");
  EXPECT_FALSE(had_deadline_of_caller);
  EXPECT_EQ(seen_attempt, 1);
}

TEST_F(CachedTokenerTest, EachRequestIsBoundedByTheBudget) {
  inner->on_token = [](const conn::CallContext& ctx) -> quorix::Result<BearerToken> {
    while (!ctx.Done()) ctx.SleepFor(milliseconds(5));
    return quorix::Fail(ctx.Err().error());
  };
  CacheRefreshSettings settings;
  settings.acquire_timeout = milliseconds(50);
  auto cached = Make(settings);
  EXPECT_EQ(cached->AcquisitionBudget(), milliseconds(50));
  EXPECT_THAT(cached->BearerToken({}), IsErrorKind<conn::ContextDeadlineExceededError>());
  EXPECT_EQ(NewCachedTokener(inner)->AcquisitionBudget(), seconds(5));
}

TEST_F(CachedTokenerTest, RenewalIsScheduledAtNinetyPercentOfTheLifetime) {
  const TimePoint t0 = clock.Now();
  TimePoint expiry = t0 + seconds(100);
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t", expiry};
  };
  auto cached = Make();
  ASSERT_THAT(cached->BearerToken({}), IsOk());
  EXPECT_EQ(cached->RefreshAt(), t0 + seconds(90));
  EXPECT_THAT(logs->Lines(), ::testing::IsEmpty());
}

TEST_F(CachedTokenerTest, TokensWithoutExpiryOrAlreadyExpiredAreNotRenewed) {
  TimePoint expiry{};
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t", expiry};
  };
  auto cached = Make();
  ASSERT_THAT(cached->BearerToken({}), IsOk());
  EXPECT_EQ(cached->RefreshAt(), TimePoint{});

  expiry = clock.Now() - seconds(1);
  ASSERT_THAT(cached->HandleError({}, BearerToken{"t", {}}, quorix::Error("refused")),
              ::testing::Not(IsOk()));
  quorix::Result<BearerToken> expired = cached->BearerToken({});
  ASSERT_THAT(expired, IsOk());
  EXPECT_EQ(cached->RefreshAt(), TimePoint{});
  EXPECT_THAT(logs->Matching("received already expired token"), ::testing::SizeIs(1));
  // The cache does not look at the clock: the expired token is served until it is refused.
  clock.Advance(std::chrono::hours(5));
  EXPECT_EQ(cached->BearerToken({})->expires_at, expiry);
  EXPECT_EQ(inner->token_calls, 2);
}

TEST_F(CachedTokenerTest, ARefusalDropsOnlyTheCachedToken) {
  int n = 0;
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t" + std::to_string(++n), {}};
  };
  inner->on_handle = [](const BearerToken&, const quorix::Error&) { return quorix::Ok(); };
  auto cached = Make();
  ASSERT_EQ(cached->BearerToken({})->token, "t1");
  sink->Clear();
  EXPECT_THAT(cached->HandleError({}, BearerToken{"other", {}}, quorix::Error("refused")), IsOk());
  EXPECT_EQ(cached->BearerToken({})->token, "t1");
  EXPECT_THAT(cached->HandleError({}, BearerToken{"t1", {}}, quorix::Error("refused")), IsOk());
  EXPECT_EQ(cached->BearerToken({})->token, "t2");
  EXPECT_THAT(inner->Handled(), ElementsAre("other", "t1"));
  EXPECT_THAT(sink->Events(),
              ElementsAre("CacheHit kind=token-exchange", "CacheInvalidate kind=token-exchange",
                          "CacheMiss kind=token-exchange result=success"));
}

TEST(RetryDelayTest, GrowsByHalfUpToOneMinute) {
  const std::vector<double> want = {
      1,          1.5,         2.25,         3.375,        5.0625, 7.59375, 11.390625,
      17.0859375, 25.62890625, 38.443359375, 57.665039062, 60,     60};
  for (size_t n = 0; n < want.size(); ++n) {
    const double got =
        std::chrono::duration<double>(RetryDelay(static_cast<int>(n), seconds(1), 1.5, seconds(60)))
            .count();
    EXPECT_NEAR(got, want[n], 1e-9) << n;
  }
  EXPECT_EQ(RetryDelay(7, seconds(1), 1.0, seconds(60)), seconds(1));
  EXPECT_EQ(RetryDelay(-1, seconds(2), 1.5, seconds(60)), seconds(2));
}

// The background loop, on the real clock with short lifetimes.
TEST_F(CachedTokenerTest, TheLoopRenewsRetriesWithGrowingDelaysAndStopsWithItsContext) {
  std::atomic<bool> failing{false};
  std::mutex attempts_mu;
  std::vector<int> attempts;
  inner->on_token = [&](const conn::CallContext& ctx) -> quorix::Result<BearerToken> {
    {
      std::lock_guard lock(attempts_mu);
      attempts.push_back(TokenAcquireAttempt(ctx, 0));
    }
    if (failing) return quorix::Fail("exchange down");
    return BearerToken{"t", std::chrono::system_clock::now() + milliseconds(300)};
  };
  CacheRefreshSettings settings;
  settings.clock = SystemClock();
  settings.initial_retry = milliseconds(40);
  settings.retry_multiplier = 2;
  settings.max_retry = milliseconds(100);
  auto cached = Make(settings);
  ASSERT_THAT(cached->BearerToken({}), IsOk());  // foreground: attempt 1, renewal at +270 ms

  auto [ctx, cancel] = conn::CallContext().WithCancel();
  std::thread loop(
      [&, c = ctx] { EXPECT_THAT(cached->Run(c), IsErrorKind<conn::ContextCanceledError>()); });
  WaitFor([&] { return !sink->Matching("TokenRefresh").empty(); });
  failing = true;
  WaitFor([&] { return logs->Matching("background token refresh failed").size() >= 4; });
  failing = false;
  WaitFor([&] {
    auto refreshes = sink->Matching("TokenRefresh");
    return refreshes.size() >= 6 && refreshes.back().find("result=success") != std::string::npos;
  });
  cancel();
  loop.join();

  const std::vector<std::string> failures = logs->Matching("background token refresh failed");
  ASSERT_GE(failures.size(), 4u);
  EXPECT_THAT(failures[0], HasSubstr("error=\"exchange down\" attempt=1 next_attempt=40ms"));
  EXPECT_THAT(failures[1], HasSubstr("attempt=2 next_attempt=80ms"));
  EXPECT_THAT(failures[2], HasSubstr("attempt=3 next_attempt=100ms"));
  EXPECT_THAT(failures[3], HasSubstr("attempt=4 next_attempt=100ms"));
  EXPECT_THAT(logs->Matching("token is about to expire; initiating background token refresh"),
              Contains(HasSubstr("attempt=1")));
  EXPECT_THAT(logs->Matching("background token refresh stopped as the context is done"),
              ::testing::SizeIs(1));
  {
    std::lock_guard lock(attempts_mu);
    EXPECT_EQ(attempts.at(0), 1);  // the foreground request
    EXPECT_EQ(attempts.at(1), 1);  // the first renewal
    EXPECT_EQ(attempts.at(2), 1);  // the first failing renewal
    EXPECT_EQ(attempts.at(3), 2);
    EXPECT_EQ(attempts.at(4), 3);
  }
  const std::vector<std::string> refreshes = sink->Matching("TokenRefresh");
  EXPECT_EQ(refreshes.front(), "TokenRefresh kind=token-exchange result=success background=true");
  EXPECT_THAT(refreshes, Contains("TokenRefresh kind=token-exchange result=error background=true"));
}

}  // namespace
}  // namespace vosdk::auth
