// The SDK's own layers (idempotency key, time-out, retry) over a real TLS server.
#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/idempotency.h"
#include "vosdk/conn/retry.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/serviceerror/retriable.h"

namespace vosdk::conn {
namespace {

using namespace std::chrono_literals;
using google::protobuf::StringValue;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::log::Logger;
using quorix::testing::RecordedCall;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char kMethod[] = "/test.Svc/Do";

// A server whose method answers by a script over the call's index, and a connection to it
// through a given chain.
class ChainTest : public testing::Test {
 protected:
  void SetUp() override {
    quorix::testing::TrustTestCA();
    server_ = TestServer::Start();
  }

  void Script(std::function<grpc::Status(ServerCall&)> answer) {
    server_->Handle<StringValue, StringValue>(
        kMethod,
        [answer = std::move(answer)](const StringValue&, StringValue* resp, ServerCall& call) {
          resp->set_value("ok");
          return answer(call);
        });
  }

  // Calls kMethod through `chain` on a connection that is set up already, so that time
  // limits of the test bound the call and not the TLS handshake.
  quorix::Status Call(UnaryChain chain, const CallContext& ctx = CallContext(),
                      const CallOptions& options = {}) {
    dialer_ = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
                        {WithChainUnaryInterceptor(std::move(chain))});
    auto conn = dialer_->Dial(ctx, server_->address());
    if (!conn) return quorix::Fail(conn.error());
    StringValue req, resp;
    (void)(*conn)->Invoke(CallContext(), "/test.Svc/WarmUp", req, &resp, {RetryMax(0)});
    return (*conn)->Invoke(ctx, kMethod, req, &resp, options);
  }

  std::vector<std::string> Header(const std::string& key) {
    std::vector<std::string> out;
    for (const RecordedCall& c : server_->Calls(kMethod)) out.emplace_back(c.metadata.First(key));
    return out;
  }

  size_t Calls() { return server_->Calls(kMethod).size(); }

  std::unique_ptr<TestServer> server_;
  std::shared_ptr<Dialer> dialer_;
};

grpc::Status Ok(ServerCall&) { return grpc::Status::OK; }

TEST_F(ChainTest, EveryCallGetsAFreshUuidKey) {
  Script(Ok);
  ASSERT_THAT(Call({IdempotencyKeyInterceptor()}), IsOk());
  ASSERT_THAT(Call({IdempotencyKeyInterceptor()}), IsOk());
  auto keys = Header("x-idempotency-key");
  ASSERT_EQ(keys.size(), 2u);
  for (const auto& k : keys) {
    EXPECT_THAT(k, testing::MatchesRegex(
                       "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  }
  EXPECT_NE(keys[0], keys[1]);
}

TEST_F(ChainTest, KeyStaysTheSameAcrossRetries) {
  Script([](ServerCall& c) {
    return c.index() < 2 ? grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy") : grpc::Status::OK;
  });
  ASSERT_THAT(Call({IdempotencyKeyInterceptor(),
                    UnaryClientRetryInterceptor({RetryMax(3), serviceerror::WithServiceRetry()})}),
              IsOk());
  auto keys = Header("x-idempotency-key");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
}

TEST_F(ChainTest, CallerKeyStaysAndOptionsReplaceIt) {
  Script(Ok);
  CallContext keyed = CallContext().WithOutgoing({{"X-Idempotency-Key", "mine"}});
  ASSERT_THAT(Call({IdempotencyKeyInterceptor()}, keyed), IsOk());
  ASSERT_THAT(Call({IdempotencyKeyInterceptor()}, keyed, {WithIdempotencyKey("opt")}), IsOk());
  ASSERT_THAT(
      Call({IdempotencyKeyInterceptor()}, keyed,
           {WithIdempotencyKey("first"), WithIdempotencyKey("second"), WithIdempotencyKey("")}),
      IsOk());
  EXPECT_THAT(Header("x-idempotency-key"), ElementsAre("mine", "opt", "second"));
  for (const RecordedCall& c : server_->Calls(kMethod)) {
    EXPECT_EQ(c.metadata.Get("x-idempotency-key").size(), 1u);
  }
}

TEST_F(ChainTest, RequestTimeoutBecomesTimeoutError) {
  Script([](ServerCall& c) {
    c.Sleep(5s);
    return grpc::Status::OK;
  });
  auto s = Call({UnaryClientTimeoutInterceptor(100ms)});
  EXPECT_THAT(s, IsErrorWithMessage(StartsWith("vosdk request timeout: rpc error: code = "
                                               "DeadlineExceeded")));
  EXPECT_THAT(s, IsErrorKind<TimeoutError>());
  EXPECT_EQ(CodeOf(&s.error()), grpc::StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(ChainTest, CallersOwnDeadlineStaysAPlainDeadlineError) {
  Script([](ServerCall& c) {
    c.Sleep(5s);
    return grpc::Status::OK;
  });
  auto [ctx, cancel] = CallContext().WithTimeout(100ms);
  auto s = Call({UnaryClientTimeoutInterceptor(1h)}, ctx);
  ASSERT_FALSE(s);
  EXPECT_FALSE(s.error().Is<TimeoutError>());
  EXPECT_EQ(CodeOf(&s.error()), grpc::StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(ChainTest, OtherFailuresPassTheTimeoutUnchanged) {
  Script([](ServerCall&) { return grpc::Status(grpc::StatusCode::NOT_FOUND, "no"); });
  EXPECT_THAT(Call({UnaryClientTimeoutInterceptor(1h)}),
              IsErrorWithMessage("rpc error: code = NotFound desc = no"));
}

TEST_F(ChainTest, PerAttemptTimeoutRetriesUntilSuccessWithAttemptNumbers) {
  Script([](ServerCall& c) {
    if (c.index() < 2) c.Sleep(5s);
    return grpc::Status::OK;
  });
  ASSERT_THAT(Call({UnaryClientRetryInterceptor(
                  {RetryMax(3), RetryPerAttemptTimeout(400ms), serviceerror::WithServiceRetry()})}),
              IsOk());
  EXPECT_THAT(Header("x-retry-attempt"), ElementsAre("", "1", "2"));
}

TEST_F(ChainTest, RetriesStopAtTheLimitWithTheLastError) {
  Script([](ServerCall& c) {
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy " + std::to_string(c.index()));
  });
  EXPECT_THAT(Call({UnaryClientRetryInterceptor({RetryMax(3), serviceerror::WithServiceRetry()})}),
              IsErrorWithMessage("rpc error: code = Unavailable desc = busy 2"));
  EXPECT_EQ(Calls(), 3u);
}

TEST_F(ChainTest, NonRetriableCodesEndAtOnce) {
  Script([](ServerCall&) { return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "bad"); });
  EXPECT_THAT(Call({UnaryClientRetryInterceptor({RetryMax(3), serviceerror::WithServiceRetry()})}),
              IsErrorWithMessage(HasSubstr("InvalidArgument")));
  EXPECT_EQ(Calls(), 1u);
}

// With no predicate among the options, the layer's own retries the two codes of a busy
// service and nothing else.
TEST_F(ChainTest, WithoutAPredicateOnlyResourceExhaustedAndUnavailableAreRetried) {
  const struct {
    grpc::StatusCode code;
    size_t calls;
  } cases[] = {
      {grpc::StatusCode::RESOURCE_EXHAUSTED, 3}, {grpc::StatusCode::UNAVAILABLE, 3},
      {grpc::StatusCode::INTERNAL, 1},           {grpc::StatusCode::ABORTED, 1},
      {grpc::StatusCode::INVALID_ARGUMENT, 1},   {grpc::StatusCode::UNKNOWN, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    Script([code = c.code](ServerCall&) { return grpc::Status(code, "no"); });
    const size_t before = Calls();
    EXPECT_FALSE(Call({UnaryClientRetryInterceptor(
        {RetryMax(3), RetryBackoff([](unsigned) { return std::chrono::nanoseconds(1ms); })})}));
    EXPECT_EQ(Calls() - before, c.calls);
  }
}

TEST_F(ChainTest, ZeroAttemptsCallsOnceWithoutDeadlineOrHeader) {
  Script([](ServerCall& c) {
    c.Sleep(300ms);
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy");
  });
  EXPECT_THAT(Call({UnaryClientRetryInterceptor({RetryMax(0), RetryPerAttemptTimeout(50ms)})}),
              IsErrorWithMessage(HasSubstr("Unavailable")));
  EXPECT_THAT(Header("x-retry-attempt"), ElementsAre(""));
}

TEST_F(ChainTest, CallOptionsOverrideTheLayersSettings) {
  Script([](ServerCall&) { return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy"); });
  auto retry = UnaryClientRetryInterceptor({RetryMax(3), serviceerror::WithServiceRetry()});
  EXPECT_FALSE(Call({retry}, CallContext(), {RetryMax(1)}));
  EXPECT_EQ(Calls(), 1u);
}

TEST_F(ChainTest, ContextEndingDuringBackoffEndsTheCall) {
  Script([](ServerCall&) { return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy"); });
  auto [ctx, cancel] = CallContext().WithCancel();
  auto retry = UnaryClientRetryInterceptor(
      {RetryMax(5), serviceerror::WithServiceRetry(), RetryBackoff([&cancel](unsigned) {
         cancel();
         return std::chrono::nanoseconds(1s);
       })});
  auto s = Call({retry}, ctx);
  EXPECT_THAT(s, IsErrorWithMessage("rpc error: code = Canceled desc = context canceled"));
  EXPECT_EQ(Calls(), 1u);
}

// The deadline every attempt reaching the end of a chain had, and whether the call's
// context below the layers is still live after the call.
class DeadlinesAtTheEnd : public UnaryInvoker {
 public:
  quorix::Status Invoke(const CallContext& ctx, const UnaryCall&,
                        const CallOptions&) const override {
    deadlines.push_back(ctx.Deadline());
    seen.push_back(ctx);
    return quorix::Ok();
  }
  mutable std::vector<std::optional<CallContext::Clock::time_point>> deadlines;
  mutable std::vector<CallContext> seen;
};

// A time-out bounds the rest of the chain by the earlier of the caller's deadline and its
// own; an attempt's context ends with its attempt when the layer made one.
TEST(ChainBoundsTest, TheEarlierOfTheCallersDeadlineAndTheLayersBoundHolds) {
  using Clock = CallContext::Clock;
  const struct {
    const char* name;
    std::optional<Clock::duration> caller;
    bool caller_first;
  } cases[] = {
      {"no deadline", std::nullopt, false},
      {"a later deadline", 1h, false},
      {"an earlier deadline", 10s, true},
  };
  const std::pair<const char*, UnaryChain> layers[] = {
      {"time-out", {UnaryClientTimeoutInterceptor(1min)}},
      {"per-attempt", {UnaryClientRetryInterceptor({RetryMax(3), RetryPerAttemptTimeout(1min)})}},
  };
  for (const auto& [layer, chain] : layers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(layer) + ", " + c.name);
      auto [ctx, cancel] =
          c.caller ? CallContext().WithTimeout(*c.caller) : CallContext().WithCancel();
      DeadlinesAtTheEnd end;
      const Clock::time_point before = Clock::now();
      ASSERT_THAT(InvokeChain(chain, end, ctx, UnaryCall{kMethod, nullptr, nullptr}, {}), IsOk());
      const Clock::time_point after = Clock::now();
      ASSERT_EQ(end.deadlines.size(), 1u);
      ASSERT_TRUE(end.deadlines[0]);
      if (c.caller_first) {
        EXPECT_EQ(*end.deadlines[0], *ctx.Deadline());
      } else {
        EXPECT_GE(*end.deadlines[0], before + 1min);
        EXPECT_LE(*end.deadlines[0], after + 1min);
        EXPECT_TRUE(end.seen[0].Done()) << "the layer's own context ends with the call";
      }
      EXPECT_FALSE(ctx.Done());
    }
  }
}

TEST(DefaultRetryBackoffTest, StaysWithinTenPercentOfFiftyMilliseconds) {
  for (unsigned i = 1; i < 200; ++i) {
    auto d = DefaultRetryBackoff(i);
    EXPECT_GE(d, 45ms);
    EXPECT_LE(d, 55ms);
  }
}

}  // namespace
}  // namespace vosdk::conn
