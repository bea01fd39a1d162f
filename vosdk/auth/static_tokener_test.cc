#include "vosdk/auth/static_tokener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/instrumented_tokener.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/scripted_tokener.h"
#include "vosdk/auth/testing/token_texts.h"

namespace vosdk::auth {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using ::testing::IsEmpty;
using testing::RecordingMetrics;
using testing::ScriptedTokener;
using testing::TypedScriptedTokener;

std::string LogLine(const quorix::log::LogValuer& v) {
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("m", {{"v", v.LogValue()}});
  return handler->Lines().at(0);
}

TEST(StaticTokenerTest, GivesItsTokenAndRecordsTheAcquisition) {
  auto sink = std::make_shared<RecordingMetrics>();
  std::shared_ptr<InstrumentedBearerTokener> source =
      NewStaticTokener("v1.key.sig", {WithMetrics(sink)});
  EXPECT_EQ(source->metrics(), sink);
  quorix::Result<BearerToken> t = source->BearerToken({});
  ASSERT_THAT(t, quorix::IsOk());
  EXPECT_EQ(t->token, "v1.key.sig");
  EXPECT_EQ(t->expires_at, TimePoint{});
  (void)source->BearerToken(ContextWithTokenAcquireAttempt({}, 3));
  // No expiry, so no lifetime record.
  EXPECT_THAT(sink->Events(), ElementsAre("TokenAcquire kind=static result=success attempt=1",
                                          "TokenAcquire kind=static result=success attempt=3"));
}

// A token no call can carry is refused by every acquisition, before any call, naming where
// it came from; the source does not trim (its maker does, CheckToken's callers).
TEST(StaticTokenerTest, ATokenNoCallCanCarryIsRefusedNamingItsSource) {
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    auto sink = std::make_shared<RecordingMetrics>();
    auto source = NewStaticTokener(t.text, {WithMetrics(sink)}, "QUORIX_IAM_TOKEN");
    for (int call = 0; call < 2; ++call) {
      EXPECT_THAT(source->BearerToken({}),
                  quorix::IsErrorWithMessage("QUORIX_IAM_TOKEN: " + t.fault));
    }
    EXPECT_THAT(sink->Events(), ::testing::Each(::testing::HasSubstr("result=error")));
  }
  EXPECT_THAT(StaticBearerToken("").BearerToken({}),
              quorix::IsErrorWithMessage("static token: the value is empty"));
}

TEST(StaticTokenerTest, ARefusalCannotBeMended) {
  auto source = NewStaticTokener("t");
  const quorix::Error refused("rpc error: code = Unauthenticated");
  quorix::Status s = source->HandleError({}, BearerToken{"t", {}}, refused);
  ASSERT_FALSE(s);
  EXPECT_TRUE(SameError(s.error(), refused));
}

TEST(StaticTokenerTest, TextAndLogFormsAreMasked) {
  StaticBearerToken token("v1.keypart.signaturepart");
  EXPECT_EQ(token.String(), "StaticBearerToken(token=v1.keypart.**)");
  EXPECT_EQ(LogLine(token), "level=DEBUG msg=m v.type=StaticBearerToken v.token=v1.keypart.**");
  auto instrumented = NewStaticTokener("v1.keypart.signaturepart");
  EXPECT_EQ(instrumented->String(),
            "InstrumentedBearerTokener(StaticBearerToken(token=v1.keypart.**))");
  EXPECT_EQ(LogLine(*instrumented),
            "level=DEBUG msg=m v.type=InstrumentedBearerTokener v.tokener.type=StaticBearerToken "
            "v.tokener.token=v1.keypart.**");
}

TEST(InstrumentedTokenerTest, AFailureIsRecordedOnceAndReturnedUnchanged) {
  auto inner = std::make_shared<TypedScriptedTokener>("exchange");
  const quorix::Error failure("exchange failed");
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return quorix::Fail(failure);
  };
  InstrumentedBearerTokener source(inner);
  auto sink = std::make_shared<RecordingMetrics>();
  source.SetMetrics(sink);
  quorix::Result<BearerToken> t = source.BearerToken({});
  ASSERT_FALSE(t);
  EXPECT_TRUE(SameError(t.error(), failure));
  EXPECT_THAT(sink->Events(), ElementsAre("TokenAcquire kind=exchange result=error attempt=1"));
  EXPECT_EQ(inner->metrics(), sink);
}

TEST(InstrumentedTokenerTest, LifetimesAreMeasuredFromNowAndNeverNegative) {
  FakeClock clock;
  auto inner = std::make_shared<ScriptedTokener>();
  TimePoint expiry = clock.Now() + std::chrono::seconds(100);
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t", expiry};
  };
  InstrumentedBearerTokener source(inner, clock.AsClock());
  auto sink = std::make_shared<RecordingMetrics>();
  source.SetMetrics(sink);
  (void)source.BearerToken({});
  expiry = clock.Now() - std::chrono::seconds(5);
  (void)source.BearerToken({});
  EXPECT_THAT(sink->Events(), ElementsAre("TokenAcquire kind=custom result=success attempt=1",
                                          "TokenLifetime kind=custom remaining=1m40s",
                                          "TokenAcquire kind=custom result=success attempt=1",
                                          "TokenLifetime kind=custom remaining=0s"));
}

TEST(InstrumentedTokenerTest, NoSinkMeansTheDiscardingOneAndIsPassedOn) {
  auto inner = std::make_shared<TypedScriptedTokener>("x");
  InstrumentedBearerTokener source(inner);
  EXPECT_EQ(source.metrics(), Discard());
  auto sink = std::make_shared<RecordingMetrics>();
  source.SetMetrics(sink);
  source.SetMetrics(nullptr);
  EXPECT_EQ(source.metrics(), Discard());
  EXPECT_EQ(inner->metrics(), nullptr);
}

TEST(InstrumentedTokenerTest, WithoutAWrappedSource) {
  InstrumentedBearerTokener source(nullptr);
  EXPECT_THAT(source.BearerToken({}),
              quorix::IsErrorWithMessage("instrumented bearer tokener has no wrapped tokener"));
  const quorix::Error refused("refused");
  quorix::Status s = source.HandleError({}, BearerToken{}, refused);
  ASSERT_FALSE(s);
  EXPECT_TRUE(SameError(s.error(), refused));
}

TEST(NameWrapperTest, NamesAndPassesEverythingThrough) {
  auto inner = std::make_shared<TypedScriptedTokener>("token-exchange");
  inner->on_token = [](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"tok", {}};
  };
  inner->on_handle = [](const BearerToken&, const quorix::Error&) { return quorix::Ok(); };
  auto named = NewTypedNameWrapper("service-account/sa/key", "service-account", inner);
  EXPECT_EQ(named->Name(), "service-account/sa/key");
  EXPECT_EQ(named->Type(), "service-account");
  EXPECT_EQ(named->BearerToken({})->token, "tok");
  EXPECT_THAT(named->HandleError({}, BearerToken{"tok", {}}, quorix::Error("x")), quorix::IsOk());
  EXPECT_THAT(inner->Handled(), ElementsAre("tok"));
  auto sink = std::make_shared<RecordingMetrics>();
  named->SetMetrics(sink);
  EXPECT_EQ(inner->metrics(), sink);
  EXPECT_THAT(sink->Events(), IsEmpty());

  auto over_static =
      NewNameWrapper("n\"q", std::make_shared<StaticBearerToken>("v1.keypart.signaturepart"));
  EXPECT_EQ(over_static->String(),
            "NameWrapper(name=\"n\\\"q\", type=\"static\", "
            "tokener=StaticBearerToken(token=v1.keypart.**))");
  EXPECT_EQ(LogLine(*over_static),
            "level=DEBUG msg=m v.type=NameWrapper v.name=\"n\\\"q\" v.tokener_type=static "
            "v.tokener.type=StaticBearerToken v.tokener.token=v1.keypart.**");
  // A source without a log or text form shows only its type's name.
  auto plain = NewNameWrapper("n", std::make_shared<ScriptedTokener>());
  EXPECT_EQ(LogLine(*plain),
            "level=DEBUG msg=m v.type=NameWrapper v.name=n v.tokener_type=custom "
            "v.tokener=vosdk::auth::testing::ScriptedTokener");
}

}  // namespace
}  // namespace vosdk::auth
