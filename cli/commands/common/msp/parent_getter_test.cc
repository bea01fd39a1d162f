// The parent getters of the three AI resource kinds against the fake platform, through the
// typed clients over the SDK they are given.
#include "cli/commands/common/msp/parent_getter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/sdk.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::msp {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::HasSubstr;
using ::testing::Not;
namespace ai = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

vosdk::vrid::Vrid Id(std::string_view text) { return vosdk::vrid::Parse(text).value(); }

// One getter per kind, with the resource it reads and the Get method it calls.
struct Kind {
  std::string name;
  ParentGetter getter;
  std::string id;
  std::string method;
  std::function<void(FakePlatform&, const std::string& id, const std::string& parent)> put;
};

std::vector<Kind> Kinds() {
  return {
      {"job", MSPParentGetter<ai::GetJobRequest>(&clients::NewJobService), "aijob-e00job1",
       "/quorix.ai.v1.JobService/Get",
       [](FakePlatform& p, const std::string& id, const std::string& parent) {
         ai::Job r;
         r.mutable_metadata()->set_id(id);
         r.mutable_metadata()->set_parent_id(parent);
         p.Put(r);
       }},
      {"endpoint", MSPParentGetter<ai::GetEndpointRequest>(&clients::NewEndpointService),
       "aiendpoint-e00ep1", "/quorix.ai.v1.EndpointService/Get",
       [](FakePlatform& p, const std::string& id, const std::string& parent) {
         ai::Endpoint r;
         r.mutable_metadata()->set_id(id);
         r.mutable_metadata()->set_parent_id(parent);
         p.Put(r);
       }},
      {"duzezo", MSPParentGetter<ai::GetDuzezoRequest>(&clients::NewDuzezoService),
       "duzezo-e00dz1--r1", "/quorix.ai.v1.DuzezoService/Get",
       [](FakePlatform& p, const std::string& id, const std::string& parent) {
         ai::Duzezo r;
         r.mutable_metadata()->set_id(id);
         r.mutable_metadata()->set_parent_id(parent);
         p.Put(r);
       }},
  };
}

class ParentGetterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, {"tok"});
    ASSERT_THAT(sdk, IsOk());
    sdk_ = *sdk;
  }

  std::unique_ptr<FakePlatform> platform_;
  std::shared_ptr<::vosdk::iface::SDK> sdk_;
  vosdk::conn::CallContext ctx_;
};

TEST_F(ParentGetterTest, AnswersTheParentOfEachKindByItsFullID) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    kind.put(*platform_, kind.id, "project-e00own" + kind.name);
    Result<std::string> parent = kind.getter(sdk_, ctx_, Id(kind.id));
    ASSERT_THAT(parent, IsOk());
    EXPECT_EQ(*parent, "project-e00own" + kind.name);
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kind.method);
    ASSERT_EQ(calls.size(), 1u);
    // The reserved part travels too: the ID is sent in its whole text form.
    const auto* field = calls[0].request->GetDescriptor()->FindFieldByName("id");
    EXPECT_EQ(calls[0].request->GetReflection()->GetString(*calls[0].request, field), kind.id);
  }
}

TEST_F(ParentGetterTest, AnUnknownIDFailsWithTheNotFoundOfTheGetAsAnAuxiliaryCall) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    Result<std::string> parent = kind.getter(sdk_, ctx_, Id(kind.id));
    ASSERT_THAT(parent, IsErrorKind<errors::ExtraCallError>());
    EXPECT_THAT(parent.error().Message(), HasSubstr(kind.id + " not found"));
    EXPECT_THAT(parent.error().Message(), Not(HasSubstr("resource not found")));
    EXPECT_EQ(errors::StatusCodeOf(parent.error()), grpc::StatusCode::NOT_FOUND);
    EXPECT_EQ(errors::ExitCode(parent.error()), 53);  // NOT_FOUND's 13, raised by 40
  }
}

TEST_F(ParentGetterTest, AResourceWithoutMetadataHasAnEmptyParent) {
  platform_->Respond("/quorix.ai.v1.JobService/Get", ai::Job());
  Result<std::string> parent = Kinds()[0].getter(sdk_, ctx_, Id("aijob-e00job1"));
  ASSERT_THAT(parent, IsOk());
  EXPECT_EQ(*parent, "");
}

TEST_F(ParentGetterTest, FailsWithoutSDKBeforeAnyCall) {
  Result<std::string> no_sdk = Kinds()[0].getter(nullptr, ctx_, Id("aijob-e00job1"));
  ASSERT_THAT(no_sdk, IsErrorKind<errors::InternalError>());
  EXPECT_EQ(no_sdk.error().Message(), "failed to cast to SDK interface");
  EXPECT_EQ(errors::ExitCode(no_sdk.error()), 5);
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::msp
