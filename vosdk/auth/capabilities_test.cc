#include "vosdk/auth/capabilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/instrumented_tokener.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/static_tokener.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/scripted_tokener.h"

namespace vosdk::auth {
namespace {

using testing::RecordingMetrics;
using testing::ScriptedTokener;
using testing::TypedScriptedTokener;

// A wrapper that takes a logger and a sink itself and passes neither on.
class Keeper : public BearerTokener, public Wrapper, public LoggerSetter, public MetricsSetter {
 public:
  explicit Keeper(std::shared_ptr<BearerTokener> inner) : inner_(std::move(inner)) {}
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override {
    return inner_->BearerToken(ctx);
  }
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& t,
                             const quorix::Error& e) override {
    return inner_->HandleError(ctx, t, e);
  }
  std::shared_ptr<BearerTokener> Unwrap() const override { return inner_; }
  void SetLogger(quorix::log::Logger) override { ++loggers; }
  void SetMetrics(std::shared_ptr<Metrics> m) override { metrics = std::move(m); }
  int loggers = 0;
  std::shared_ptr<Metrics> metrics;

 private:
  std::shared_ptr<BearerTokener> inner_;
};

// Runs until its context ends.
class Background : public ScriptedTokener, public Runnable {
 public:
  quorix::Status Run(const conn::CallContext& ctx) override {
    ++runs;
    while (!ctx.Done()) ctx.SleepFor(std::chrono::milliseconds(5));
    return ctx.Err();
  }
  std::atomic<int> runs{0};
};

TEST(ChainWalkTest, TheKindIsFoundThroughWrappers) {
  auto named = NewNameWrapper("n", std::make_shared<StaticBearerToken>("t"));
  auto chain = std::make_shared<Keeper>(named);
  EXPECT_EQ(TypeOfTokener(chain.get()), "static");
  EXPECT_EQ(named->Type(), "static");

  auto untyped = std::make_shared<Keeper>(std::make_shared<ScriptedTokener>());
  EXPECT_EQ(TypeOfTokener(untyped.get()), std::nullopt);
  EXPECT_EQ(KindOf(untyped.get()), "custom");
  EXPECT_EQ(NewNameWrapper("n", untyped)->Type(), "custom");
  EXPECT_EQ(NewTypedNameWrapper("n", "service-account", untyped)->Type(), "service-account");
  EXPECT_EQ(TypeOfTokener(nullptr), std::nullopt);
}

TEST(ChainWalkTest, RunAsyncRunsTheFirstRunnableOrNothing) {
  auto [status, ran] =
      RunAsyncTokener({}, std::make_shared<Keeper>(std::make_shared<StaticBearerToken>("t")).get());
  EXPECT_THAT(status, quorix::IsOk());
  EXPECT_FALSE(ran);

  auto background = std::make_shared<Background>();
  auto chain = std::make_shared<Keeper>(background);
  auto [ctx, cancel] = conn::CallContext().WithTimeout(std::chrono::milliseconds(20));
  auto [run_status, run_ran] = RunAsyncTokener(ctx, chain.get());
  EXPECT_TRUE(run_ran);
  EXPECT_THAT(run_status, quorix::IsErrorKind<conn::ContextDeadlineExceededError>());
  EXPECT_EQ(background->runs, 1);
}

TEST(ChainWalkTest, AnOptionReachesTheOutermostSourceThatTakesItAndNoFurther) {
  auto inner = std::make_shared<TypedScriptedTokener>("inner");
  auto keeper = std::make_shared<Keeper>(inner);
  auto outer = NewNameWrapper("n", keeper);  // takes metrics only to pass them on
  auto sink = std::make_shared<RecordingMetrics>();
  ApplyOptions({WithMetrics(sink), std::make_shared<LoggerOption>(quorix::log::Logger()), nullptr,
                std::make_shared<Option>()},
               outer.get());
  // The name wrapper is the outermost MetricsSetter: the walk stops there, and it hands
  // the sink to the keeper, which keeps it for itself.
  EXPECT_EQ(keeper->metrics, sink);
  EXPECT_EQ(inner->metrics(), nullptr);
  // The name wrapper takes no logger: the walk goes on to the keeper.
  EXPECT_EQ(keeper->loggers, 1);
}

TEST(ChainWalkTest, ForwardingTheBudgetDoesNotUnwrap) {
  auto named = NewNameWrapper("n", std::make_shared<StaticBearerToken>("t"));
  EXPECT_EQ(ForwardAcquisitionBudget(named.get()), std::nullopt);
  EXPECT_EQ(ForwardAcquisitionBudget(std::make_shared<Keeper>(named).get()), std::nullopt);
}

TEST(TokenAcquireAttemptTest, TheGivenNumberThenTheContextsThenOne) {
  const conn::CallContext empty;
  const conn::CallContext three = ContextWithTokenAcquireAttempt(empty, 3);
  EXPECT_EQ(TokenAcquireAttempt(empty, 0), 1);
  EXPECT_EQ(TokenAcquireAttempt(three, 0), 3);
  EXPECT_EQ(TokenAcquireAttempt(three, 2), 2);
  EXPECT_EQ(TokenAcquireAttempt(ContextWithTokenAcquireAttempt(empty, 0), 0), 1);
}

}  // namespace
}  // namespace vosdk::auth
