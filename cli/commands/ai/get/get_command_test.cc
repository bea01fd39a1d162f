// The readable get of the AI workloads over the typed clients against the fake platform:
// the dispatch by ID type, the layout with its useful commands, --format, and failures.
#include "cli/commands/ai/get/get_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/text.h"
#include "cli/app/errors/exit_code.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ai {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

constexpr char kGetProject[] = "project-e00own";
const Timestamp kNow = ParseRFC3339("2026-03-04T10:00:00Z").value();

template <typename R>
R Resource(const std::string& id, const std::string& name) {
  R r;
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_name(name);
  r.mutable_metadata()->set_parent_id(kGetProject);
  r.mutable_spec()->set_image("ubuntu:24.04");
  return r;
}

class GetCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, {"tok"});
    ASSERT_THAT(sdk, IsOk());
    deps_.jobs = clients::NewJobService(*sdk);
    deps_.endpoints = clients::NewEndpointService(*sdk);
    deps_.duzezos = clients::NewDuzezoService(*sdk);
    deps_.io.out = &out_;
    deps_.io.err = &err_;
    deps_.io.now = [] { return kNow; };
    platform_->Put(Resource<pb::Job>("aijob-e00job1", "train"));
    platform_->Put(Resource<pb::Endpoint>("aiendpoint-e00ep1", "serve"));
    platform_->Put(Resource<pb::Duzezo>("duzezo-e00dz1", "dev"));
  }

  std::unique_ptr<FakePlatform> platform_;
  GetDeps deps_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(GetCommandTest, TheIDTypeChoosesTheViewAndItsUsefulCommands) {
  struct Case {
    std::string id;
    std::string method;
    std::string title;      // the layout's first section
    std::string kind_line;  // a line only that kind's block has
    std::string details;    // the line a get leaves out
    std::string list;
  };
  for (const Case& c : std::vector<Case>{
           {"aijob-e00job1", "/quorix.ai.v1.JobService/Get", "Job:", "ai job cancel aijob-e00job1",
            "To view job details", "ai job list --parent-id project-e00own"},
           {"aiendpoint-e00ep1", "/quorix.ai.v1.EndpointService/Get",
            "Endpoint:", "ai endpoint logs --follow aiendpoint-e00ep1", "To view endpoint details",
            "ai endpoint list --parent-id project-e00own"},
           {"duzezo-e00dz1", "/quorix.ai.v1.DuzezoService/Get",
            "Duzezo:", "ai duzezo stop duzezo-e00dz1", "To view Duzezo details",
            "ai duzezo list --parent-id project-e00own"}}) {
    SCOPED_TRACE(c.id);
    out_.str("");
    platform_->ClearCalls();
    ASSERT_THAT(RunGetByType(c.id, deps_), IsOk());
    ASSERT_EQ(platform_->Calls().size(), 1u);
    EXPECT_EQ(platform_->Calls()[0].method, c.method);
    EXPECT_THAT(out_.str(), StartsWith(c.title + "\n"));
    EXPECT_THAT(out_.str(), HasSubstr("Useful Commands"));
    EXPECT_THAT(out_.str(), HasSubstr(c.kind_line));
    EXPECT_THAT(out_.str(), HasSubstr(c.list));
    EXPECT_THAT(out_.str(), Not(HasSubstr(c.details)));
  }
}

TEST_F(GetCommandTest, IDsOfOtherTypesOrNoIDAtAllFailBeforeAnyCall) {
  Status other = RunGetByType("computedisk-e00abc", deps_);
  ASSERT_THAT(other, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_EQ(other.error().Message(),
            "unsupported resource type \"computedisk\", expected aijob, aiendpoint, or duzezo");

  Status bad = RunGetByType("", deps_);
  ASSERT_THAT(bad, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_EQ(bad.error().Message(), "invalid id : empty string");
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_THAT(out_.str(), IsEmpty());
}

TEST_F(GetCommandTest, TheGroupGetsSendTheIDAsItCameWithoutATypeTest) {
  // `ai job get` asks the job service whatever the ID looks like; the service decides.
  Status s = RunGetJob("aiendpoint-e00ep1", deps_);
  ASSERT_THAT(s, IsErrorKind<errors::ExtraCallError>());
  ASSERT_EQ(platform_->Calls("/quorix.ai.v1.JobService/Get").size(), 1u);
  const auto& sent = static_cast<const pb::GetJobRequest&>(
      *platform_->Calls("/quorix.ai.v1.JobService/Get")[0].request);
  EXPECT_EQ(sent.id(), "aiendpoint-e00ep1");
  EXPECT_EQ(sent.view(), pb::GetJobRequest::VIEW_UNSPECIFIED);
}

TEST_F(GetCommandTest, AnUnknownResourceIsAnAuxiliaryCallErrorAndPrintsNothing) {
  for (auto run : {&RunGetJob, &RunGetEndpoint, &RunGetDuzezo}) {
    Status s = run("aijob-e00gone", deps_);
    ASSERT_THAT(s, IsErrorKind<errors::ExtraCallError>());
    EXPECT_EQ(errors::ExitCode(s.error()), 53);  // NOT_FOUND's 13, raised by 40
  }
  EXPECT_THAT(out_.str(), IsEmpty());
}

TEST_F(GetCommandTest, WithFormatOnlyTheResourceIsPrintedInIt) {
  for (const char* format : {"yaml", "json"}) {
    SCOPED_TRACE(format);
    out_.str("");
    io::OutputFormat given;
    ASSERT_THAT(given.Set(format), IsOk());
    deps_.format = &given;
    ASSERT_THAT(RunGetByType("aiendpoint-e00ep1", deps_), IsOk());
    auto expected =
        io::MarshalOutput(*platform_->Find<pb::Endpoint>("aiendpoint-e00ep1"), false, given);
    ASSERT_THAT(expected, IsOk());
    EXPECT_EQ(out_.str(), *expected);
  }
}

TEST(GetOptionsTest, TheIdComesFromTheArgumentOrTheFlag) {
  struct Case {
    std::vector<std::string> argv;
    std::string id;
  };
  for (const Case& c : std::vector<Case>{
           {{}, ""},
           {{"aijob-e00abc"}, "aijob-e00abc"},
           {{"--id", "aijob-e00abc"}, "aijob-e00abc"},
           {{"--id=aijob-e00abc", "aijob-e00abc"}, "aijob-e00abc"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseGetOptions(c.argv);
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->id, c.id);
  }
}

TEST(GetOptionsTest, BadCommandLinesFailWithTheirErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--id"}, "flag needs an argument: --id"},
           {{"--name", "x"}, "unknown flag: --name"},
           {{"--id", "aijob-e00a", "aijob-e00b"},
            "ids from positional arguments and from flag are different"},
           {{"aijob-e00abc", "{}"}, "get takes an ID only (an argument or --id), no input data"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseGetOptions(c.argv);
    ASSERT_FALSE(options);
    EXPECT_THAT(options.error().Message(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorix::cli::ai
