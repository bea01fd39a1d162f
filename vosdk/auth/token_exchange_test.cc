#include "vosdk/auth/token_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <nlohmann/json.hpp>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/fake_exchange_client.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::auth {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using testing::FakeClock;
using testing::FakeExchangeClient;
using ::testing::HasSubstr;

std::string FromBase64URL(std::string s) {
  for (char& c : s) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (s.size() % 4) s += '=';
  std::string out(s.size() / 4 * 3, '\0');
  int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  size_t pad = 0;
  for (size_t i = s.size(); i > 0 && s[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

const testing::TestKey& ExchangeKey() {
  static const testing::TestKey key = testing::NewRSAKey();
  return key;
}

std::function<quorix::Result<std::shared_ptr<TokenExchangeServiceClient>>()> Returning(
    std::shared_ptr<TokenExchangeServiceClient> client) {
  return
      [client]() -> quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> { return client; };
}

TEST(ServiceAccountAssertion, IsAnRS256JWTThatVerifiesWithThePublicKey) {
  FakeClock clock;
  clock.Advance(std::chrono::milliseconds(700));  // truncated to the second
  ServiceAccountExchangeTokenRequester requester(
      NewPrivateKeyParser(ExchangeKey().pkcs1_pem, "publickey-1", "serviceaccount-1"),
      clock.AsClock(), "tokens.iam.test");
  quorix::Result<::quorix::iam::v1::ExchangeTokenRequest> request =
      requester.GetExchangeTokenRequest({});
  ASSERT_THAT(request, IsOk());
  EXPECT_EQ(request->grant_type(), "urn:ietf:params:oauth:grant-type:token-exchange");
  EXPECT_EQ(request->requested_token_type(), "urn:ietf:params:oauth:token-type:access_token");
  EXPECT_EQ(request->subject_token_type(), "urn:ietf:params:oauth:token-type:jwt");
  EXPECT_TRUE(request->actor_token().empty());
  EXPECT_TRUE(request->actor_token_type().empty());
  const std::string& jwt = request->subject_token();
  const size_t d1 = jwt.find('.'), d2 = jwt.rfind('.');
  EXPECT_EQ(FromBase64URL(jwt.substr(0, d1)), R"({"alg":"RS256","kid":"publickey-1","typ":"JWT"})");
  EXPECT_EQ(FromBase64URL(jwt.substr(d1 + 1, d2 - d1 - 1)),
            R"({"iss":"serviceaccount-1","sub":"serviceaccount-1","aud":["tokens.iam.test"],)"
            R"("exp":1767225660,"iat":1767225600})");
  const std::string signature = FromBase64URL(jwt.substr(d2 + 1));
  BIO* bio = BIO_new_mem_buf(ExchangeKey().public_pem.data(),
                             static_cast<int>(ExchangeKey().public_pem.size()));
  EVP_PKEY* pub = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, pub), 1);
  EXPECT_EQ(
      EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(jwt.data()), d2),
      1);
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(pub);

  // Same second, same claims; a reader failure passes unchanged.
  EXPECT_EQ(requester.GetExchangeTokenRequest({})->subject_token().substr(0, d2),
            jwt.substr(0, d2));
  ServiceAccountExchangeTokenRequester broken(NewPrivateKeyParser("x", "k", "s"));
  EXPECT_THAT(broken.GetExchangeTokenRequest({}),
              IsErrorWithMessage("invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"));
}

TEST(FederatedCredentials, TheFileIsReadOnEveryCallWithoutItsLineBreak) {
  config::testing::TempHome home;
  const std::string path = home.Path("fed.jwt");
  config::testing::WriteFile(path, "eyJ.outside.one\n");
  FederatedCredentialsTokenRequester requester(
      "serviceaccount-1", std::make_shared<FileFederatedCredentialsReader>(path));
  quorix::Result<::quorix::iam::v1::ExchangeTokenRequest> request =
      requester.GetExchangeTokenRequest({});
  ASSERT_THAT(request, IsOk());
  EXPECT_EQ(request->subject_token(), "serviceaccount-1");
  EXPECT_EQ(request->subject_token_type(), "urn:quorix:params:oauth:token-type:subject_identifier");
  EXPECT_EQ(request->actor_token(), "eyJ.outside.one");
  EXPECT_EQ(request->actor_token_type(), "urn:ietf:params:oauth:token-type:jwt");
  config::testing::WriteFile(path, "eyJ.outside.two\r\n");
  EXPECT_EQ(requester.GetExchangeTokenRequest({})->actor_token(), "eyJ.outside.two");
  // Trimmed as every token given as text is: Unicode's white space too.
  config::testing::WriteFile(path,
                             "\xc2\xa0"
                             "eyJ.outside.three\xe2\x80\xa8\n");
  EXPECT_EQ(requester.GetExchangeTokenRequest({})->actor_token(), "eyJ.outside.three");
  FederatedCredentialsTokenRequester missing(
      "sa", std::make_shared<FileFederatedCredentialsReader>(home.Path("none")));
  EXPECT_THAT(missing.GetExchangeTokenRequest({}),
              IsErrorWithMessage(::testing::StartsWith("get federated credentials: read file: ")));

  // A credential that could not be sent whole is refused, naming the file.
  config::testing::WriteFile(path, std::string("eyJ.a\0b\n", 8));
  EXPECT_THAT(requester.GetExchangeTokenRequest({}),
              IsErrorWithMessage("get federated credentials: federated credentials file \"" + path +
                                 "\": the value holds a NUL byte"));

  auto named = NewFederatedCredentialsTokener("sa-1", "~/fed.jwt", nullptr);
  EXPECT_EQ(named->Name(), "federated-credentials/sa-1/~/fed.jwt");
  EXPECT_EQ(named->Type(), "federated-credentials");
}

class ExchangeableTest : public ::testing::Test {
 protected:
  std::shared_ptr<ExchangeableBearerTokener> Source(TokenExchangeClientFunc func) {
    auto source = std::make_shared<ExchangeableBearerTokener>(
        std::make_shared<ServiceAccountExchangeTokenRequester>(
            NewPrivateKeyParser(ExchangeKey().pkcs8_pem, "kid", "sa"), clock.AsClock()),
        std::move(func), clock.AsClock());
    source->SetMetrics(metrics);
    return source;
  }
  FakeClock clock;
  std::shared_ptr<FakeExchangeClient> client = std::make_shared<FakeExchangeClient>();
  std::shared_ptr<testing::RecordingMetrics> metrics =
      std::make_shared<testing::RecordingMetrics>();
};

TEST_F(ExchangeableTest, ExchangesWithAuthenticationOffAndCountsTheExpiryFromBeforeTheCall) {
  auto source = Source(Returning(client));
  client->Then(FakeExchangeClient::Token("t-1", 3600, "bEaReR"));
  quorix::Result<BearerToken> token = source->BearerToken({});
  ASSERT_THAT(token, IsOk());
  EXPECT_EQ(token->token, "t-1");
  EXPECT_EQ(token->expires_at, clock.Now() + std::chrono::seconds(3600));
  EXPECT_THAT(client->AuthDisabled(), ElementsAre(true));
  EXPECT_THAT(source->HandleError({}, *token, quorix::Error("x")), IsOk());

  client->Then(FakeExchangeClient::Token("t-2", 0, "mac"));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("unsupported token received: expected Bearer, received \"mac\""));
  client->Then(FakeExchangeClient::Token("t-3", -5, ""));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("unsupported token received: expected Bearer, received \"\""));
  client->Then(quorix::Fail(conn::StatusError(grpc::StatusCode::PERMISSION_DENIED, "no")));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("exchange token: rpc error: code = PermissionDenied desc = no"));
  client->Then(FakeExchangeClient::Token("t-4", 0));
  EXPECT_EQ(source->BearerToken({})->expires_at, clock.Now());
  EXPECT_EQ(source->Type(), "token-exchange");
}

// A token the service issues is taken as it stands: white space around it is refused as
// any other text no header can carry, in the words of a failed exchange.
TEST_F(ExchangeableTest, AnIssuedTokenNoHeaderCanCarryIsRefused) {
  auto source = Source(Returning(client));
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    SCOPED_TRACE(u.name);
    client->Then(FakeExchangeClient::Token(u.token, 3600));
    EXPECT_THAT(source->BearerToken({}), IsErrorWithMessage("exchange token: " + u.error));
  }
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    client->Then(FakeExchangeClient::Token(t.text, 3600));
    EXPECT_THAT(source->BearerToken({}),
                IsErrorWithMessage(std::string("exchange token: ") + testing::kIssuedTokenRefusal +
                                   t.fault));
  }
  EXPECT_THAT(metrics->Events(), ::testing::Each(::testing::HasSubstr("result=error")));
}

// Each call is one acquisition in the metrics, with its outcome: a token issued, or any of
// the ways an exchange fails; only the issued token's lifetime is recorded.
TEST_F(ExchangeableTest, EachCallIsRecordedOnceWithItsOutcome) {
  auto source = Source(Returning(client));
  client->Then(FakeExchangeClient::Token("t-1", 3600));
  client->Then(quorix::Fail(conn::StatusError(grpc::StatusCode::PERMISSION_DENIED, "no")));
  client->Then(FakeExchangeClient::Token("t-2", 3600, "mac"));
  client->Then(FakeExchangeClient::Token(testing::UnsendableTokens().front().token, 3600));
  for (int i = 0; i < 4; ++i) (void)source->BearerToken({});
  EXPECT_THAT(metrics->Matching("TokenAcquire"),
              ElementsAre(HasSubstr("result=success"), HasSubstr("result=error"),
                          HasSubstr("result=error"), HasSubstr("result=error")));
  EXPECT_EQ(metrics->Matching("TokenLifetime").size(), 1u);
}

TEST_F(ExchangeableTest, TheDeferredClientIsAskedUntilItAnswers) {
  int asked = 0;
  bool ready = false;
  auto source = Source([&]() -> quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> {
    ++asked;
    if (!ready) return quorix::Fail("SDK is not initialized");
    return std::shared_ptr<TokenExchangeServiceClient>(client);
  });
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("get token exchange client: SDK is not initialized"));
  ready = true;
  EXPECT_THAT(source->BearerToken({}), IsOk());
  EXPECT_THAT(source->BearerToken({}), IsOk());
  EXPECT_EQ(asked, 2);
  EXPECT_THAT(NewExchangeableBearerTokener(nullptr)->BearerToken({}),
              IsErrorWithMessage("tokenService client is not defined"));
}

TEST(Expiry, SaturatesAtTheEndsOfTheRange) {
  const TimePoint base = std::chrono::system_clock::now();
  EXPECT_EQ(ExpiryAfter(base, 10), base + std::chrono::seconds(10));
  EXPECT_GT(ExpiryAfter(base, std::numeric_limits<int64_t>::max()), base);
  EXPECT_LT(ExpiryAfter(base, std::numeric_limits<int64_t>::min()), base);
}

}  // namespace
}  // namespace vosdk::auth
