// The SDK that reaches the fake platform: the credentials its calls carry, and extra
// options that add resolvers or replace the credentials.
#include "tests/fakeplatform/platform_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/credentials.h"

namespace quorix::fakeplatform {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr char kService[] = "quorix.iam.v2.ProjectService";
constexpr char kList[] = "/quorix.iam.v2.ProjectService/List";

// A List of projects through `sdk`, dialled at whatever its resolvers answer.
Status ListProjects(vosdk::SDK& sdk) {
  auto address = sdk.Resolve({}, kService);
  if (!address) return Fail(address.error());
  auto connection = sdk.Dial({}, *address);
  if (!connection) return Fail(connection.error());
  quorix::iam::v2::ListProjectsRequest request;
  request.set_parent_id("tenant-e00sdk");
  quorix::iam::v2::ListProjectsResponse response;
  return (*connection)->Invoke({}, kList, request, &response);
}

std::vector<std::string> Authorizations(const FakePlatform& platform) {
  std::vector<std::string> out;
  for (const auto& call : platform.Calls(kList))
    out.emplace_back(call.metadata.First("authorization"));
  return out;
}

class PlatformSDKTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
  }

  std::unique_ptr<FakePlatform> platform_;
};

TEST_F(PlatformSDKTest, CallsCarryTheTokensInTurnOrNoCredentials) {
  struct Case {
    const char* name;
    std::vector<std::string> tokens;
    int refusals;  // UNAUTHENTICATED answers before the platform lets a call through
    std::vector<std::string> sent;
  };
  for (const Case& c : std::vector<Case>{
           {"one token", {"tok"}, 0, {"Bearer tok"}},
           {"no tokens", {}, 0, {""}},
           {"a refused token gives way to the next",
            {"old", "new"},
            1,
            {"Bearer old", "Bearer new"}},
       }) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    if (c.refusals > 0)
      platform_->FailWith(kList, grpc::StatusCode::UNAUTHENTICATED, "expired", c.refusals);
    auto sdk = NewPlatformSDK(*platform_, c.tokens);
    ASSERT_THAT(sdk, IsOk());
    EXPECT_THAT(ListProjects(**sdk), IsOk());
    EXPECT_THAT(Authorizations(*platform_), ElementsAreArray(c.sent));
  }
}

TEST_F(PlatformSDKTest, ExtraResolversAreAskedBeforeThePlatform) {
  auto other = FakePlatform::Start({});
  ASSERT_TRUE(other);
  auto sdk = NewPlatformSDK(
      *platform_, {"tok"},
      {vosdk::WithResolvers({vosdk::conn::NewBasicResolver(kService, other->address())})});
  ASSERT_THAT(sdk, IsOk());
  ASSERT_THAT(ListProjects(**sdk), IsOk());
  EXPECT_THAT(other->Calls(kList), SizeIs(1));
  EXPECT_THAT(platform_->Calls(kList), IsEmpty());

  // Every other service still goes to the platform.
  auto address = (*sdk)->Resolve({}, "quorix.iam.v2.TenantService");
  ASSERT_THAT(address, IsOk());
  EXPECT_EQ(*address, platform_->address());
}

TEST_F(PlatformSDKTest, ExtraCredentialsReplaceTheTokens) {
  auto sdk = NewPlatformSDK(*platform_, {"tok"},
                            {vosdk::WithCredentials(std::make_shared<vosdk::NoCredentials>())});
  ASSERT_THAT(sdk, IsOk());
  ASSERT_THAT(ListProjects(**sdk), IsOk());
  EXPECT_THAT(Authorizations(*platform_), ElementsAreArray({""}));
}

}  // namespace
}  // namespace quorix::fakeplatform
