// Service-account sign-in through a whole SDK against the fake platform over TLS: the
// configuration reader resolves the profile with the real sources, the exchanges travel
// the SDK's own chain with authentication switched off, and the platform's token service
// verifies every assertion (signature, claims, expiry) before it issues a token.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/token_exchange_service.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/token_exchange.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/reader/default_source_factories.h"
#include "vosdk/config/reader/testing/reader_test_util.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/sdk.h"

namespace vosdk::config::reader {
namespace {

using config::testing::WriteFile;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::fakeplatform::FakePlatform;
using quorix::fakeplatform::TokenExchangeService;
using ::testing::ElementsAre;

constexpr char kList[] = "/quorix.iam.v2.ProjectService/List";
constexpr char kAccount[] = "serviceaccount-e00signin";
constexpr char kKeyID[] = "publickey-e00signin";
constexpr char kTarget[] = "serviceaccount-e00target";

class SignInPlatformTest : public testing::ReaderTest {
 protected:
  static const auth::testing::TestKey& Key() {
    static const auth::testing::TestKey key = auth::testing::NewRSAKey();
    return key;
  }

  void SetUp() override {
    quorix::testing::TrustTestCA();
    platform = FakePlatform::Start({});
    ASSERT_TRUE(platform);
    tokens.AddServiceAccountKey(kAccount, kKeyID, Key().public_pem);
    tokens.Install(*platform);
    WriteFile(home.Path("keys/sa.pem"), Key().pkcs1_pem);
  }

  // An SDK over a reader of the one profile `keys`, every service at the fake platform.
  quorix::Result<std::shared_ptr<SDK>> NewSDK(const std::string& keys) {
    WriteConfig("profiles:\n  p:\n" + keys);
    auto reader = Make({WithSourceFactories(DefaultSourceFactories())});
    return New({}, {WithConfigReader(reader),
                    WithResolvers({conn::NewBasicResolver("*", platform->address())}),
                    WithUserAgentPrefix("quorix-test"), WithoutKeepalive()});
  }

  // A platform call through the SDK; the authorization it carried.
  quorix::Result<std::string> ListProjects(SDK& sdk) {
    auto address = sdk.Resolve({}, "quorix.iam.v2.ProjectService");
    if (!address) return quorix::Fail(address.error());
    auto connection = sdk.Dial({}, *address);
    if (!connection) return quorix::Fail(connection.error());
    ::quorix::iam::v2::ListProjectsRequest request;
    request.set_parent_id("tenant-e00signin");
    ::quorix::iam::v2::ListProjectsResponse response;
    if (quorix::Status s = (*connection)->Invoke({}, kList, request, &response); !s)
      return quorix::Fail(s.error());
    return std::string(platform->Calls(kList).back().metadata.First("authorization"));
  }

  std::vector<std::string> ExchangeAuthorizations() const {
    std::vector<std::string> out;
    for (const auto& call : platform->Calls(TokenExchangeService::kMethod))
      out.emplace_back(call.metadata.First("authorization"));
    return out;
  }

  const std::string key_profile =
      std::string("    auth-type: service account\n") + "    service-account-id: " + kAccount +
      "\n" + "    public-key-id: " + kKeyID + "\n" + "    private-key-file-path: ~/keys/sa.pem\n";
  std::unique_ptr<FakePlatform> platform;
  TokenExchangeService tokens{{.audience = std::string(auth::DefaultTokenServiceAudience())}};
};

TEST_F(SignInPlatformTest, AKeyIsExchangedOnceThroughTheSDKWithoutAuthorization) {
  quorix::Result<std::shared_ptr<SDK>> sdk = NewSDK(key_profile);
  ASSERT_THAT(sdk, IsOk());
  EXPECT_TRUE(platform->Calls(TokenExchangeService::kMethod).empty());  // nothing before a call
  const std::string issued = "Bearer qt1.issued-1." + std::string(kAccount);
  EXPECT_THAT(ListProjects(**sdk), ::testing::Optional(issued));
  EXPECT_THAT(ListProjects(**sdk), ::testing::Optional(issued));
  EXPECT_THAT(ExchangeAuthorizations(), ElementsAre(""));
  EXPECT_TRUE(tokens.Refusals().empty()) << ::testing::PrintToString(tokens.Refusals());
  const auto& exchange = static_cast<const ::quorix::iam::v1::ExchangeTokenRequest&>(
      *platform->Calls(TokenExchangeService::kMethod)[0].request);
  EXPECT_EQ(exchange.subject_token_type(), auth::kJWTTokenType);
}

TEST_F(SignInPlatformTest, AnAssertionTheServiceRefusesFailsTheCall) {
  // The platform knows another key under this key ID.
  TokenExchangeService strict({.audience = std::string(auth::DefaultTokenServiceAudience())});
  strict.AddServiceAccountKey(kAccount, kKeyID, auth::testing::NewRSAKey().public_pem);
  strict.Install(*platform);
  quorix::Result<std::shared_ptr<SDK>> sdk = NewSDK(key_profile);
  ASSERT_THAT(sdk, IsOk());
  quorix::Result<std::string> call = ListProjects(**sdk);
  ASSERT_THAT(call, ::testing::Not(IsOk()));
  EXPECT_THAT(call.error().Message(), ::testing::HasSubstr("assertion signature is invalid"));
  EXPECT_TRUE(platform->Calls(kList).empty());
  EXPECT_THAT(strict.Refusals(), ::testing::Contains("assertion signature is invalid"));
}

TEST_F(SignInPlatformTest, AFederatedCredentialIsPresentedWithoutItsLineBreak) {
  WriteFile(home.Path("keys/fed.jwt"), "outside.identity.jwt\n");
  tokens.AddFederatedCredential(kAccount, "outside.identity.jwt");
  quorix::Result<std::shared_ptr<SDK>> sdk = NewSDK(
      std::string("    auth-type: service account\n") + "    service-account-id: " + kAccount +
      "\n    federated-subject-credentials-file-path: " + home.Path("keys/fed.jwt") + "\n");
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(ListProjects(**sdk),
              ::testing::Optional("Bearer qt1.issued-1." + std::string(kAccount)));
  EXPECT_THAT(ExchangeAuthorizations(), ElementsAre(""));
}

TEST_F(SignInPlatformTest, ImpersonationRenewsARefusedActorTokenOnceAndExchangesAgain) {
  tokens.AllowImpersonation(kAccount, kTarget);
  const std::string profile =
      key_profile + "    impersonate-service-account-id: " + std::string(kTarget) + "\n";
  {
    quorix::Result<std::shared_ptr<SDK>> first = NewSDK(profile);
    ASSERT_THAT(first, IsOk());
    // The account's own token (issued 1, kept in the credentials cache file) acts as the
    // target (issued 2).
    EXPECT_THAT(ListProjects(**first),
                ::testing::Optional("Bearer qt1.issued-2." + std::string(kTarget)));
  }
  // The cached actor token is revoked before it expires; a new SDK finds it in the cache
  // file, is refused, renews it once and exchanges again.
  tokens.Revoke("qt1.issued-1." + std::string(kAccount));
  platform->ClearCalls();
  quorix::Result<std::shared_ptr<SDK>> second = NewSDK(profile);
  ASSERT_THAT(second, IsOk());
  EXPECT_THAT(ListProjects(**second),
              ::testing::Optional("Bearer qt1.issued-4." + std::string(kTarget)));
  std::vector<std::string> exchanges;
  for (const auto& call : platform->Calls(TokenExchangeService::kMethod)) {
    const auto& r = static_cast<const ::quorix::iam::v1::ExchangeTokenRequest&>(*call.request);
    exchanges.push_back(r.subject_token_type() == auth::kJWTTokenType
                            ? "assertion"
                            : r.subject_token() + " as " + r.actor_token());
  }
  const std::string target = kTarget;
  EXPECT_THAT(exchanges, ElementsAre(target + " as qt1.issued-1." + kAccount, "assertion",
                                     target + " as qt1.issued-3." + kAccount));
  EXPECT_THAT(tokens.Refusals(), ElementsAre("unknown actor token"));
  EXPECT_THAT(ExchangeAuthorizations(), ElementsAre("", "", ""));
}

TEST_F(SignInPlatformTest, APermissionRefusalIsNotRetried) {
  // Another account is the target: every impersonation is refused as not allowed, which
  // is PERMISSION_DENIED and never renews the actor token.
  quorix::Result<std::shared_ptr<SDK>> sdk =
      NewSDK(key_profile + "    impersonate-service-account-id: " + std::string(kTarget) + "\n");
  ASSERT_THAT(sdk, IsOk());
  quorix::Result<std::string> call = ListProjects(**sdk);
  ASSERT_THAT(call, ::testing::Not(IsOk()));
  EXPECT_THAT(call.error().Message(), ::testing::HasSubstr("impersonation not allowed"));
  EXPECT_THAT(tokens.Refusals(), ElementsAre("impersonation not allowed"));
  EXPECT_TRUE(platform->Calls(kList).empty());
}

TEST_F(SignInPlatformTest, AResolutionFailureEndsTheSDKsConstruction) {
  EXPECT_THAT(NewSDK("    auth-type: service account\n    service-account-id: sa\n"),
              IsErrorWithMessage(::testing::StartsWith(
                  "get credentials: incomplete service account configuration: ")));
  EXPECT_TRUE(platform->Calls().empty());
}

}  // namespace
}  // namespace vosdk::config::reader
