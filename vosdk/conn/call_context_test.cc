#include "vosdk/conn/call_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/error_matchers.h"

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

TEST(CallContextTest, DeadlineWithinTellsWhetherABoundWouldChangeAnything) {
  EXPECT_FALSE(CallContext().DeadlineWithin(1h));
  auto [ctx, cancel] = CallContext().WithTimeout(1min);
  EXPECT_TRUE(ctx.DeadlineWithin(1min));
  EXPECT_TRUE(ctx.DeadlineWithin(1h));
  EXPECT_FALSE(ctx.DeadlineWithin(1s));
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

// A context made from a temporary keeps all the temporary had: its cancellation, its
// deadline, its metadata and its values.
TEST(CallContextTest, ATemporaryGoesWhollyIntoTheContextMadeFromIt) {
  static constexpr ContextKey<int> kA;
  static constexpr ContextKey<int> kB;
  auto [base, cancel] = CallContext().WithTimeout(1h);
  const CallContext made = base.WithValue(kA, 1)
                               .WithOutgoingText("a", "1")
                               .WithOutgoingValue("b", "2")
                               .WithValue(kB, 2)
                               .WithOutgoing({{"c", "3"}})
                               .WithOutgoingText("d", "4");
  EXPECT_EQ(made.Deadline(), base.Deadline());
  EXPECT_EQ(*made.Value(kA), 1);
  EXPECT_EQ(*made.Value(kB), 2);
  EXPECT_EQ(made.Outgoing(), (Metadata{{"c", "3"}, {"d", "4"}}));
  EXPECT_EQ(base.Value(kA), nullptr);
  EXPECT_TRUE(base.Outgoing().empty());
  cancel();
  EXPECT_TRUE(made.Done());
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
  {
    auto gone = ctx.OnCancel([&] { ++dropped; });
  }
  cancel();
  cancel();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(dropped, 0);
  // Registering on an ended context runs the function at once.
  auto late = ctx.OnCancel([&] { ++fired; });
  EXPECT_EQ(fired, 2);
}

TEST(CallContextTest, DroppingARegistrationWaitsForItsRunningCallback) {
  auto [ctx, cancel] = CallContext().WithCancel();
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> returned{false};
  auto reg = std::make_unique<CallContext::Registration>(ctx.OnCancel([&] {
    entered = true;
    while (!release) std::this_thread::yield();
    returned = true;
  }));
  std::thread canceller([&cancel] { cancel(); });
  while (!entered) std::this_thread::yield();
  std::atomic<bool> dropped{false};
  std::thread dropper([&] {
    reg.reset();
    // The callback's captures may go now: it must have returned.
    EXPECT_TRUE(returned);
    dropped = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(dropped);
  release = true;
  dropper.join();
  canceller.join();
  EXPECT_TRUE(dropped);
}

// A callback runs with no lock of its context held: it may derive from the context,
// register on it and cancel it again.
TEST(CallContextTest, CallbacksMayUseTheirContext) {
  auto [ctx, cancel] = CallContext().WithCancel();
  std::optional<std::pair<CallContext, CancelScope>> child;
  bool nested = false;
  auto reg = ctx.OnCancel([&, &ctx = ctx, &cancel = cancel] {
    child = ctx.WithTimeout(1h);
    auto inner = ctx.OnCancel([&] { nested = true; });
    cancel();
  });
  cancel();
  ASSERT_TRUE(child.has_value());
  EXPECT_TRUE(child->first.Done());
  EXPECT_TRUE(nested);
}

// Children made and ended, callbacks registered and dropped on several threads while an
// ancestor is cancelled: every callback runs at most once and never after its
// registration went, and the contexts kept past the cancellation have ended (the
// sanitizers watch the rest).
TEST(CallContextTest, ScopesAndRegistrationsComeAndGoWhileAnAncestorCancels) {
  for (int round = 0; round < 50; ++round) {
    auto [root, cancel] = CallContext().WithCancel();
    std::atomic<bool> go{false};
    std::atomic<bool> canceled{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&root = root, &go, &canceled, t] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 20; ++i) {
          auto [child, end_child] = root.WithTimeout(1h);
          auto [grandchild, end_grandchild] = child.WithCancel();
          auto ran = std::make_shared<std::atomic<int>>(0);
          {
            auto reg = grandchild.OnCancel([ran] { ++*ran; });
            if ((i + t) % 3 == 0) end_child();
          }
          const int after = *ran;
          EXPECT_LE(after, 1);
          std::this_thread::yield();
          EXPECT_EQ(*ran, after);
        }
        auto [kept, end_kept] = root.WithCancel();
        auto [kept_child, end_kept_child] = kept.WithTimeout(1h);
        while (!canceled) std::this_thread::yield();
        EXPECT_TRUE(kept.Done());
        EXPECT_TRUE(kept_child.Done());
      });
    }
    go = true;
    std::this_thread::yield();
    cancel();
    canceled = true;
    for (auto& th : threads) th.join();
  }
}

// Registrations in turn ("+a" registers a, "-a" drops it), then a cancellation: the
// callbacks still registered run once each, in the order they were registered.
TEST(CallContextTest, CallbacksRunInTheOrderRegisteredWhicheverWereDropped) {
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> ran;
  };
  const std::vector<Case> cases = {
      {{"+a", "+b", "+c"}, {"a", "b", "c"}},
      {{"+a", "+b", "-a", "+c"}, {"b", "c"}},
      {{"+a", "-a", "+b", "+c"}, {"b", "c"}},
      {{"+a", "+b", "-b", "+c"}, {"a", "c"}},
      {{"+a", "+b", "-a", "-b", "+c", "+d"}, {"c", "d"}},
      {{"+a", "+b", "+c", "-b", "-a", "+d"}, {"c", "d"}},
  };
  for (const Case& c : cases) {
    auto [ctx, cancel] = CallContext().WithCancel();
    std::vector<std::string> ran;
    std::map<std::string, CallContext::Registration> live;
    for (const std::string& step : c.steps) {
      const std::string name = step.substr(1);
      if (step[0] == '+') {
        live[name] = ctx.OnCancel([&ran, name] { ran.push_back(name); });
      } else {
        live.erase(name);
      }
    }
    cancel();
    cancel();
    EXPECT_EQ(ran, c.ran) << testing::PrintToString(c.steps);
  }
}

// Children made, ended ("-a": its contexts and scope go) and made again in turns: the
// cancellation of the parent reaches every child still alive, and their own children.
TEST(CallContextTest, CancellationReachesEveryLiveChildWhicheverEndedBefore) {
  struct Case {
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {{"+a", "+b", "+c"}},
      {{"+a", "-a", "+b"}},
      {{"+a", "-a", "+b", "+c"}},
      {{"+a", "+b", "-a", "+c"}},
      {{"+a", "+b", "-a", "-b", "+c"}},
  };
  for (const Case& c : cases) {
    auto [parent, cancel] = CallContext().WithCancel();
    std::map<std::string, std::pair<CallContext, CancelScope>> children;
    std::map<std::string, std::pair<CallContext, CancelScope>> grandchildren;
    for (const std::string& step : c.steps) {
      const std::string name = step.substr(1);
      if (step[0] == '+') {
        children[name] = parent.WithCancel();
        grandchildren[name] = children[name].first.WithTimeout(1h);
      } else {
        grandchildren.erase(name);
        children.erase(name);
      }
    }
    for (const auto& [name, child] : children) EXPECT_FALSE(child.first.Done()) << name;
    cancel();
    for (const auto& [name, child] : children) {
      EXPECT_TRUE(child.first.Done()) << testing::PrintToString(c.steps) << " " << name;
      EXPECT_TRUE(grandchildren[name].first.Done()) << name;
    }
  }
}

// Outgoing metadata made in steps, each either a whole Metadata (WithOutgoing) or one key
// (WithOutgoingValue, or WithOutgoingText with text short enough for the node itself or
// not): Outgoing() and ForEachOutgoing give what copying the metadata and calling Set
// makes, and the contexts of the earlier steps keep theirs. ForEachOutgoing's views stay
// valid while the context lives, however deep its stack of keys.
TEST(CallContextTest, OutgoingValuesAddUpAsSetMakesThem) {
  struct Step {
    std::optional<Metadata> whole;
    std::string key;
    std::string value;
    bool text = false;  // through WithOutgoingText
  };
  const auto set = [](std::string key, std::string value) {
    return Step{std::nullopt, std::move(key), std::move(value)};
  };
  const auto text = [](std::string key, std::string value) {
    return Step{std::nullopt, std::move(key), std::move(value), true};
  };
  const auto whole = [](Metadata md) { return Step{std::move(md), "", ""}; };
  // Around what a node holds in itself (64 bytes of key and value).
  const std::string long_key(40, 'K');
  const std::string fits(64 - 40, 'v');
  const std::string over(64 - 40 + 1, 'w');
  std::vector<Step> deep;
  for (int i = 0; i < 40; ++i) deep.push_back(set("k" + std::to_string(i % 7), std::to_string(i)));
  const std::vector<std::vector<Step>> cases = {
      {set("a", "1")},
      {set("a", "1"), set("b", "2")},
      {set("a", "1"), set("b", "2"), set("A", "3")},
      {whole({{"x", "1"}, {"a", "0"}, {"y", "2"}}), set("a", "1")},
      {set("a", "1"), whole({{"z", "9"}}), set("b", "2")},
      {whole({{"k", "1"}, {"K", "2"}}), set("K", "3"), set("j", "4")},
      deep,
      {text("x-Key", "uuid"), set("a", "1"), text("X-KEY", "again")},
      {set("a", "1"), text(long_key, fits), text("b", ""), text(long_key, over)},
      {text(long_key, std::string(200, 'z')), set(long_key, "short"), text("", "")},
  };
  // Each step made from the context before it, or from a temporary that it goes into.
  for (const bool moved : {false, true}) {
    for (size_t c = 0; c < cases.size(); ++c) {
      CallContext ctx;
      Metadata expected;
      std::vector<std::pair<CallContext, Metadata>> steps;
      for (const Step& step : cases[c]) {
        CallContext from = moved ? std::move(ctx) : ctx;
        if (step.whole) {
          ctx = moved ? std::move(from).WithOutgoing(*step.whole) : from.WithOutgoing(*step.whole);
          expected = *step.whole;
        } else if (step.text) {
          ctx = moved ? std::move(from).WithOutgoingText(step.key, step.value)
                      : from.WithOutgoingText(step.key, step.value);
          expected.Set(step.key, step.value);
        } else {
          ctx = moved ? std::move(from).WithOutgoingValue(step.key, step.value)
                      : from.WithOutgoingValue(step.key, step.value);
          expected.Set(step.key, step.value);
        }
        steps.emplace_back(ctx, expected);
      }
      for (size_t i = 0; i < steps.size(); ++i) {
        const auto& [at, want] = steps[i];
        // The views are kept past the visit: a transport sends the bytes from where they are.
        std::vector<std::pair<std::string_view, std::string_view>> views;
        at.ForEachOutgoing(
            [&](std::string_view k, std::string_view v) { views.emplace_back(k, v); });
        std::vector<Metadata::Entry> visited(views.begin(), views.end());
        EXPECT_EQ(visited, want.entries()) << "case " << c << " step " << i << " moved " << moved;
        EXPECT_EQ(at.Outgoing(), want) << "case " << c << " step " << i << " moved " << moved;
      }
    }
  }
}

TEST(CallContextTest, OutgoingIsPutTogetherAlikeForEveryThread) {
  const CallContext ctx = CallContext()
                              .WithOutgoing({{"a", "1"}})
                              .WithOutgoingValue("b", "2")
                              .WithOutgoingValue("a", "3");
  const Metadata expected{{"b", "2"}, {"a", "3"}};
  std::vector<std::thread> threads;
  std::atomic<int> alike{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (ctx.Outgoing() == expected) ++alike;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(alike, 8);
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

// The value check looks at whole words: every byte value, at every place of a value long
// enough for two words and a tail, must get the byte-by-byte verdict.
TEST(MetadataTest, HeaderFaultFindsAnyByteAnywhere) {
  for (size_t at = 0; at < 19; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string value(19, '~');
      value[at] = static_cast<char>(byte);
      const bool printable = byte >= 0x20 && byte <= 0x7E;
      EXPECT_EQ(HeaderFault("x-key", value).empty(), printable) << "byte " << byte << " at " << at;
      EXPECT_EQ(HeaderFault("x-key-bin", value), "") << "byte " << byte << " at " << at;
    }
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

TEST(MetadataTest, WithMakesWhatSetMakesAndLeavesTheOriginal) {
  const std::vector<Metadata> cases = {
      {},
      {{"a", "1"}},
      {{"key", "old"}},
      {{"key", "old"}, {"a", "1"}},
      {{"a", "1"}, {"Key", "x"}, {"b", "2"}, {"key", "y"}},
  };
  for (const Metadata& md : cases) {
    Metadata expected = md;
    expected.Set("KEY", "new");
    const Metadata before = md;
    EXPECT_EQ(md.With("KEY", "new"), expected) << testing::PrintToString(md.entries());
    EXPECT_EQ(md, before);
  }
}

}  // namespace
}  // namespace vosdk::conn
