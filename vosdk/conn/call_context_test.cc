#include "vosdk/conn/call_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/error_matchers.h"

namespace vosdk::conn {
namespace {

using namespace std::chrono_literals;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;

TEST(CallContextTest, BackgroundNeverEnds) {
  CallContext ctx;
  EXPECT_FALSE(ctx.Done());
  EXPECT_THAT(ctx.Err(), IsOk());
  EXPECT_FALSE(ctx.Deadline().has_value());
  EXPECT_TRUE(ctx.SleepFor(1ms));
}

TEST(CallContextTest, CancellationReachesEveryDescendantButNotTheParent) {
  CallContext root;
  auto [parent, cancel_parent] = root.WithCancel();
  auto [child, cancel_child] = parent.WithTimeout(1h);
  auto [grandchild, cancel_grandchild] = child.WithCancel();
  cancel_child();
  EXPECT_FALSE(parent.Done());
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(grandchild.Done());
  EXPECT_THAT(grandchild.Err(), IsErrorWithMessage("context canceled"));
  EXPECT_THAT(grandchild.Err(), IsErrorKind<ContextCanceledError>());
}

TEST(CallContextTest, ChildOfCancelledParentStartsCancelled) {
  auto [parent, cancel] = CallContext().WithCancel();
  cancel();
  auto [child, unused] = parent.WithTimeout(1h);
  EXPECT_TRUE(child.Done());
}

TEST(CallContextTest, ScopeCancelsWhenDestroyed) {
  CallContext kept;
  {
    auto [ctx, cancel] = CallContext().WithCancel();
    kept = ctx;
  }
  EXPECT_THAT(kept.Err(), IsErrorKind<ContextCanceledError>());
}

TEST(CallContextTest, DeadlineEndsTheContextAndKeepsTheEarlierOne) {
  auto [outer, c1] = CallContext().WithTimeout(20ms);
  auto [inner, c2] = outer.WithTimeout(1h);
  EXPECT_EQ(inner.Deadline(), outer.Deadline());
  EXPECT_FALSE(inner.SleepFor(1h));
  EXPECT_THAT(inner.Err(), IsErrorWithMessage("context deadline exceeded"));
  EXPECT_THAT(inner.Err(), IsErrorKind<ContextDeadlineExceededError>());
  // A cancellation after the deadline does not change why it ended.
  c2();
  EXPECT_THAT(inner.Err(), IsErrorKind<ContextDeadlineExceededError>());
}

TEST(CallContextTest, AnEndlessTimeoutSetsNoDeadline) {
  auto [ctx, cancel] = CallContext().WithTimeout(CallContext::Clock::duration::max());
  EXPECT_FALSE(ctx.Deadline().has_value());
  EXPECT_FALSE(ctx.Done());
  cancel();
  EXPECT_TRUE(ctx.Done());
}

TEST(CallContextTest, WithoutCancelKeepsValuesAndMetadataOnly) {
  static constexpr ContextKey<std::string> kKey;
  auto [ctx, cancel] = CallContext().WithTimeout(1ms);
  CallContext valued = ctx.WithValue(kKey, std::string("v")).WithOutgoing({{"A", "1"}});
  CallContext detached = valued.WithoutCancel();
  cancel();
  EXPECT_TRUE(valued.Done());
  EXPECT_FALSE(detached.Done());
  EXPECT_FALSE(detached.Deadline().has_value());
  ASSERT_NE(detached.Value(kKey), nullptr);
  EXPECT_EQ(*detached.Value(kKey), "v");
  EXPECT_EQ(detached.Outgoing().First("a"), "1");
}

TEST(CallContextTest, ValuesAreTypedAndShadowed) {
  static constexpr ContextKey<int> kA;
  static constexpr ContextKey<int> kB;
  CallContext one = CallContext().WithValue(kA, 1);
  CallContext two = one.WithValue(kA, 2);
  EXPECT_EQ(*one.Value(kA), 1);
  EXPECT_EQ(*two.Value(kA), 2);
  EXPECT_EQ(two.Value(kB), nullptr);
}

TEST(CallContextTest, SleepWakesOnCancelFromAnotherThread) {
  auto [ctx, cancel] = CallContext().WithCancel();
  std::thread t([&cancel] {
    std::this_thread::sleep_for(20ms);
    cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ctx.SleepFor(1h));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  t.join();
}

TEST(CallContextTest, OnCancelRunsOnceAndNotAfterUnregistering) {
  auto [ctx, cancel] = CallContext().WithCancel();
  std::atomic<int> fired{0};
  std::atomic<int> dropped{0};
  auto reg = ctx.OnCancel([&] { ++fired; });
  { auto gone = ctx.OnCancel([&] { ++dropped; }); }
  cancel();
  cancel();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(dropped, 0);
  // Registering on an ended context runs the function at once.
  auto late = ctx.OnCancel([&] { ++fired; });
  EXPECT_EQ(fired, 2);
}

TEST(MetadataTest, HeaderFaultIsWhatGrpcWouldNotSend) {
  const struct {
    std::string key, value;
    std::string_view fault;
  } cases[] = {
      {"authorization", "Bearer v1.abc-_.~+/=", ""},
      {"x-quorix-cli-command", " !~", ""},  // the ends of printable ASCII
      {"x-trace-bin", std::string("\0\x01\xff", 3), ""},
      {"authorization", "Bearer \x1f", "the value holds a byte other than printable ASCII"},
      {"authorization", "Bearer \x7f", "the value holds a byte other than printable ASCII"},
      {"authorization", "Bearer é", "the value holds a byte other than printable ASCII"},
      {"authorization", "a\nb", "the value holds a byte other than printable ASCII"},
      {"authorization", std::string("a\0b", 3),
       "the value holds a byte other than printable ASCII"},
      {"", "v", "the key is empty"},
      {"X-Upper", "v", "the key is not of lower-case letters, digits, \"-\", \"_\" and \".\""},
      {"a b", "v", "the key is not of lower-case letters, digits, \"-\", \"_\" and \".\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderFault(c.key, c.value), c.fault) << c.key << ": " << c.value;
  }
}

TEST(MetadataTest, KeysAreCaseInsensitiveAndValuesOrdered) {
  Metadata md{{"X-Key", "a"}};
  md.Append("x-key", "b");
  md.Append("Other", "c");
  EXPECT_THAT(md.Get("X-KEY"), testing::ElementsAre("a", "b"));
  EXPECT_EQ(md.First("x-key"), "a");
  md.Set("x-Key", "z");
  EXPECT_THAT(md.Get("x-key"), testing::ElementsAre("z"));
  md.Remove("OTHER");
  EXPECT_FALSE(md.Has("other"));
  EXPECT_EQ(md.entries().front().first, "x-key");
}

}  // namespace
}  // namespace vosdk::conn
