#include "vosdk/auth/impersonation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/static_tokener.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/fake_exchange_client.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/scripted_tokener.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::auth {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using testing::FakeExchangeClient;
using ::testing::HasSubstr;

class ImpersonationTest : public ::testing::Test {
 protected:
  ImpersonationTest() {
    own->on_token = [this](const conn::CallContext&) -> quorix::Result<BearerToken> {
      return BearerToken{"own-" + std::to_string(own->token_calls.load()), {}};
    };
    own->on_handle = [](const BearerToken&, const quorix::Error&) { return quorix::Ok(); };
  }
  std::shared_ptr<ExchangeImpersonatedBearerTokener> Source(std::shared_ptr<BearerTokener> inner) {
    return std::make_shared<ExchangeImpersonatedBearerTokener>(
        "serviceaccount-target", std::move(inner),
        [c = client]() -> quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> { return c; },
        clock.AsClock());
  }
  static quorix::Error Refused(grpc::StatusCode code) { return conn::StatusError(code, "refused"); }

  testing::FakeClock clock;
  std::shared_ptr<FakeExchangeClient> client = std::make_shared<FakeExchangeClient>();
  std::shared_ptr<testing::ScriptedTokener> own = std::make_shared<testing::ScriptedTokener>();
};

TEST_F(ImpersonationTest, PresentsTheOwnTokenAsActorAndIgnoresTheTokenType) {
  client->Then(FakeExchangeClient::Token("imp-1", 600, "weird"));
  auto source = Source(own);
  quorix::Result<BearerToken> token = source->BearerToken({});
  ASSERT_THAT(token, IsOk());
  EXPECT_EQ(token->token, "imp-1");
  EXPECT_EQ(token->expires_at, clock.Now() + std::chrono::seconds(600));
  ASSERT_EQ(client->Requests().size(), 1u);
  const auto r = client->Requests()[0];
  EXPECT_EQ(r.subject_token(), "serviceaccount-target");
  EXPECT_EQ(r.subject_token_type(), "urn:quorix:params:oauth:token-type:subject_identifier");
  EXPECT_EQ(r.actor_token(), "own-1");
  EXPECT_EQ(r.actor_token_type(), "urn:ietf:params:oauth:token-type:access_token");
  EXPECT_THAT(client->AuthDisabled(), ElementsAre(true));
  EXPECT_EQ(source->Type(), "impersonated");
}

// Each call is one acquisition in the metrics, with its outcome; the retry after a refused
// actor token is part of the call it repeats.
TEST_F(ImpersonationTest, EachCallIsRecordedOnceWithItsOutcome) {
  auto metrics = std::make_shared<testing::RecordingMetrics>();
  auto source = Source(own);
  source->SetMetrics(metrics);
  client->Then(quorix::Fail(Refused(grpc::StatusCode::UNAUTHENTICATED)));
  client->Then(FakeExchangeClient::Token("imp-1", 600));
  client->Then(quorix::Fail(Refused(grpc::StatusCode::PERMISSION_DENIED)));
  client->Then(FakeExchangeClient::Token(testing::UnsendableTokens().front().token, 600));
  for (int i = 0; i < 3; ++i) (void)source->BearerToken({});
  EXPECT_THAT(metrics->Matching("TokenAcquire kind=impersonated"),
              ElementsAre(HasSubstr("result=success"), HasSubstr("result=error"),
                          HasSubstr("result=error")));
  EXPECT_EQ(metrics->Matching("TokenLifetime").size(), 1u);
}

TEST_F(ImpersonationTest, AnIssuedTokenNoHeaderCanCarryIsRefused) {
  auto source = Source(own);
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    SCOPED_TRACE(u.name);
    client->Then(FakeExchangeClient::Token(u.token, 600));
    EXPECT_THAT(source->BearerToken({}),
                IsErrorWithMessage("exchange impersonated token: " + u.error));
  }
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    client->Then(FakeExchangeClient::Token(t.text, 600));
    EXPECT_THAT(source->BearerToken({}),
                IsErrorWithMessage(std::string("exchange impersonated token: ") +
                                   testing::kIssuedTokenRefusal + t.fault));
  }
}

TEST_F(ImpersonationTest, ARefusedActorTokenIsRenewedAndTheExchangeRepeatedOnce) {
  client->Then(quorix::Fail(Refused(grpc::StatusCode::UNAUTHENTICATED)));
  auto source = Source(own);
  quorix::Result<BearerToken> token = source->BearerToken({});
  ASSERT_THAT(token, IsOk());
  EXPECT_THAT(own->Handled(), ElementsAre("own-1"));
  ASSERT_EQ(client->Requests().size(), 2u);
  EXPECT_EQ(client->Requests()[1].actor_token(), "own-2");

  // Twice refused: the second refusal stands, after two exchanges.
  client->Then(quorix::Fail(Refused(grpc::StatusCode::UNAUTHENTICATED)));
  client->Then(quorix::Fail(Refused(grpc::StatusCode::UNAUTHENTICATED)));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage(
                  "exchange impersonated token: rpc error: code = Unauthenticated desc = refused"));
  EXPECT_EQ(client->Requests().size(), 4u);
  EXPECT_EQ(own->token_calls, 4);

  // Another code: no retry, no HandleError.
  client->Then(quorix::Fail(Refused(grpc::StatusCode::PERMISSION_DENIED)));
  EXPECT_THAT(
      source->BearerToken({}),
      IsErrorWithMessage(
          "exchange impersonated token: rpc error: code = PermissionDenied desc = refused"));
  EXPECT_EQ(client->Requests().size(), 5u);
  EXPECT_EQ(own->handle_calls, 2);
}

TEST_F(ImpersonationTest, AFixedActorTokenEndsWithTheRefusalItself) {
  client->Then(quorix::Fail(Refused(grpc::StatusCode::UNAUTHENTICATED)));
  auto source = Source(NewStaticTokener("fixed"));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("rpc error: code = Unauthenticated desc = refused"));
  EXPECT_EQ(client->Requests().size(), 1u);
  EXPECT_THAT(source->HandleError({}, {}, quorix::Error("x")), IsOk());
}

// A source with a budget, for the budget arithmetic.
class Budgeted : public testing::ScriptedTokener, public AcquisitionBudgetProvider {
 public:
  explicit Budgeted(std::optional<std::chrono::nanoseconds> b) : budget(b) {}
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override { return budget; }
  std::optional<std::chrono::nanoseconds> budget;
};

TEST_F(ImpersonationTest, TheBudgetIsTheWrappedOnePlusFiveSeconds) {
  using std::chrono::seconds;
  EXPECT_EQ(Source(std::make_shared<Budgeted>(seconds(600)))->AcquisitionBudget(), seconds(605));
  EXPECT_EQ(Source(std::make_shared<Budgeted>(seconds(0)))->AcquisitionBudget(), std::nullopt);
  EXPECT_EQ(Source(own)->AcquisitionBudget(), std::nullopt);
  EXPECT_EQ(Source(std::make_shared<Budgeted>(std::chrono::nanoseconds::max() - seconds(1)))
                ->AcquisitionBudget(),
            std::chrono::nanoseconds::max());
  auto without_client = std::make_shared<ExchangeImpersonatedBearerTokener>("sa", own, nullptr);
  EXPECT_THAT(without_client->BearerToken({}),
              IsErrorWithMessage("token exchange client is not set"));
}

}  // namespace
}  // namespace vosdk::auth
