// The workload lists over the typed clients against the fake platform: the overview with
// its hints, the full job and endpoint lists, --format, an empty project, no parent.
#include "cli/commands/ai/list/list_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ai::list_command_test {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

constexpr char kProject[] = "project-e00own";
constexpr char kJobList[] = "/quorix.ai.v1.JobService/List";
constexpr char kEndpointList[] = "/quorix.ai.v1.EndpointService/List";
constexpr char kDuzezoList[] = "/quorix.ai.v1.DuzezoService/List";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const Timestamp kNow = ParseRFC3339("2026-03-04T10:00:00Z").value();

template <typename R>
void Fill(R& r, const std::string& id, const std::string& name, const std::string& platform,
          const std::string& preset) {
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_name(name);
  r.mutable_metadata()->set_parent_id(kProject);
  r.mutable_metadata()->mutable_created_at()->set_seconds(
      std::chrono::duration_cast<std::chrono::seconds>(kNow.time_since_epoch()).count() - 300);
  r.mutable_spec()->set_platform(platform);
  r.mutable_spec()->set_preset(preset);
}

pb::Job Job(int n) {
  pb::Job j;
  Fill(j, "aijob-e00job" + std::to_string(n), "train-" + std::to_string(n), "cpu-e2", "4vcpu-16gb");
  j.mutable_status()->set_state(pb::JobStatus::COMPLETED);
  return j;
}

pb::Endpoint Endpoint(int n) {
  pb::Endpoint e;
  Fill(e, "aiendpoint-e00ep" + std::to_string(n), "serve-" + std::to_string(n), "gpu-h100-sxm",
       "1gpu-16vcpu-200gb");
  e.mutable_status()->set_state(pb::EndpointStatus::RUNNING);
  return e;
}

pb::Duzezo Duzezo(int n) {
  pb::Duzezo d;
  Fill(d, "duzezo-e00dz" + std::to_string(n), "dev-" + std::to_string(n), "cpu-e2", "2vcpu-8gb");
  d.mutable_status()->set_state(pb::DuzezoStatus::STOPPED);
  return d;
}

class ListCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, {"tok"});
    ASSERT_THAT(sdk, IsOk());
    deps_.endpoints = clients::NewEndpointService(*sdk);
    deps_.jobs = clients::NewJobService(*sdk);
    deps_.duzezos = clients::NewDuzezoService(*sdk);
    deps_.profile_parent_id = kProject;
    deps_.program = "./bin/quorix";
    deps_.io.out = &out_;
    deps_.io.err = &err_;
    deps_.io.now = [] { return kNow; };
  }

  Status Run(ListKind kind, ListOptions options) { return RunList(kind, options, deps_); }
  Status Overview(int64_t page_size = 3) {
    return Run(ListKind::kOverview, {.page_size = page_size});
  }

  size_t ListCalls() {
    return platform_->Calls(kJobList).size() + platform_->Calls(kEndpointList).size() +
           platform_->Calls(kDuzezoList).size();
  }

  std::unique_ptr<FakePlatform> platform_;
  ListDeps deps_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ListCommandTest, TheOverviewShowsAFewOfEachKindAndHintsAtTheRestOfTheJobs) {
  for (int i = 1; i <= 5; ++i) platform_->Put(Job(i));
  for (int i = 1; i <= 2; ++i) platform_->Put(Endpoint(i));
  ASSERT_THAT(Overview(), IsOk());
  const std::string table =
      "Type      ID                 Name     Platform      Resources          State      Created\n"
      "endpoint  aiendpoint-e00ep1  serve-1  gpu-h100-sxm  1gpu-16vcpu-200gb  RUNNING    5 minutes "
      "ago\n"
      "endpoint  aiendpoint-e00ep2  serve-2  gpu-h100-sxm  1gpu-16vcpu-200gb  RUNNING    5 minutes "
      "ago\n"
      "job       aijob-e00job1      train-1  cpu-e2        4vcpu-16gb         COMPLETED  5 minutes "
      "ago\n"
      "job       aijob-e00job2      train-2  cpu-e2        4vcpu-16gb         COMPLETED  5 minutes "
      "ago\n"
      "job       aijob-e00job3      train-3  cpu-e2        4vcpu-16gb         COMPLETED  5 minutes "
      "ago\n";
  ASSERT_EQ(out_.str().substr(0, table.size()), table);
  const std::string hints = out_.str().substr(table.size());
  EXPECT_THAT(hints, HasSubstr("List the remaining jobs:"));
  EXPECT_THAT(hints, HasSubstr("./bin/quorix ai job list --parent-id project-e00own"));
  EXPECT_THAT(hints, Not(HasSubstr("endpoints")));
  EXPECT_THAT(hints, Not(HasSubstr("Duzezos")));
  EXPECT_THAT(err_.str(), IsEmpty());
  // Exactly three calls, each asking one more than it shows.
  ASSERT_EQ(ListCalls(), 3u);
  for (const char* method : {kJobList, kEndpointList, kDuzezoList}) {
    const auto& r = *platform_->Calls(method)[0].request;
    EXPECT_EQ(r.GetReflection()->GetInt64(r, r.GetDescriptor()->FindFieldByName("page_size")), 4)
        << method;
  }
}

TEST_F(ListCommandTest, ANextPageTokenAloneGivesAHintOnlyForDuzezos) {
  pb::ListEndpointsResponse endpoints;
  pb::ListDuzezosResponse duzezos;
  for (int i = 1; i <= 3; ++i) {
    *endpoints.add_items() = Endpoint(i);
    *duzezos.add_items() = Duzezo(i);
  }
  endpoints.set_next_page_token("more");
  duzezos.set_next_page_token("more");
  platform_->Respond(kEndpointList, endpoints);
  platform_->Respond(kDuzezoList, duzezos);
  ASSERT_THAT(Overview(), IsOk());
  EXPECT_EQ(Count(out_.str(), "\nendpoint  "), 3u) << out_.str();
  EXPECT_THAT(out_.str(), HasSubstr("\nduzezo    duzezo-e00dz3"));
  EXPECT_THAT(out_.str(), HasSubstr("List the remaining Duzezos:"));
  EXPECT_THAT(out_.str(), HasSubstr("./bin/quorix ai duzezo list --parent-id project-e00own"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("remaining endpoints")));
}

TEST_F(ListCommandTest, HintsComeInTheOrderJobsEndpointsDuzezos) {
  for (int i = 1; i <= 2; ++i) {
    platform_->Put(Job(i));
    platform_->Put(Endpoint(i));
    platform_->Put(Duzezo(i));
  }
  ASSERT_THAT(Overview(1), IsOk());
  const std::string out = out_.str();
  const size_t jobs = out.find("remaining jobs");
  const size_t endpoints = out.find("remaining endpoints");
  const size_t duzezos = out.find("remaining Duzezos");
  ASSERT_NE(duzezos, std::string::npos) << out;
  EXPECT_LT(jobs, endpoints);
  EXPECT_LT(endpoints, duzezos);
  // The rows: endpoints, then jobs, then Duzezos, one of each.
  EXPECT_LT(out.find("aiendpoint-e00ep1"), out.find("aijob-e00job1"));
  EXPECT_LT(out.find("aijob-e00job1"), out.find("duzezo-e00dz1"));
  EXPECT_THAT(out, Not(HasSubstr("aijob-e00job2")));
}

TEST_F(ListCommandTest, AnOverviewPageSizeBelowOneFailsBeforeAnyCall) {
  for (int64_t size : {0, -1}) {
    Status s = Overview(size);
    ASSERT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
    EXPECT_EQ(s.error().Message(), "pagesize must be greater than 0");
  }
  EXPECT_EQ(ListCalls(), 0u);
}

TEST_F(ListCommandTest, WithoutAParentEveryListFailsBeforeAnyCall) {
  deps_.profile_parent_id = "";
  for (ListKind kind : {ListKind::kOverview, ListKind::kJobs, ListKind::kEndpoints}) {
    Status s = Run(kind, {.page_size = 3});
    ASSERT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
    EXPECT_EQ(s.error().Message(),
              "default parent id is not specified in the profile, use --parent-id flag");
  }
  EXPECT_EQ(ListCalls(), 0u);
}

TEST_F(ListCommandTest, ParentIdWinsOverTheProfile) {
  pb::Job elsewhere = Job(1);
  elsewhere.mutable_metadata()->set_parent_id("project-e00else");
  platform_->Put(elsewhere);
  platform_->Put(Job(2));
  ASSERT_THAT(Run(ListKind::kJobs, {.parent_id = "project-e00else"}), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("aijob-e00job1"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("aijob-e00job2")));
}

TEST_F(ListCommandTest, AnEmptyProjectSaysSoOnStandardErrorAndSucceeds) {
  for (ListKind kind : {ListKind::kOverview, ListKind::kJobs, ListKind::kEndpoints}) {
    err_.str("");
    ASSERT_THAT(Run(kind, {.page_size = 3}), IsOk());
    EXPECT_EQ(err_.str(), "No endpoints, jobs, or Duzezos\n");
  }
  EXPECT_THAT(out_.str(), IsEmpty());
}

TEST_F(ListCommandTest, TheJobListFollowsEveryPageWithoutHints) {
  pb::ListJobsResponse first;
  *first.add_items() = Job(1);
  first.set_next_page_token("t1");
  pb::ListJobsResponse second;
  *second.add_items() = Job(2);
  platform_->Respond(kJobList, first);
  platform_->Respond(kJobList, second);
  ASSERT_THAT(Run(ListKind::kJobs, {}), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("aijob-e00job1"));
  EXPECT_THAT(out_.str(), HasSubstr("aijob-e00job2"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("remaining")));
  EXPECT_EQ(platform_->Calls(kJobList).size(), 2u);
  EXPECT_TRUE(platform_->Calls(kEndpointList).empty());
  EXPECT_TRUE(platform_->Calls(kDuzezoList).empty());
}

TEST_F(ListCommandTest, WithFormatTheJobListPrintsTheFirstAnswerAsItComes) {
  pb::ListJobsResponse first;
  *first.add_items() = Job(1);
  first.set_next_page_token("t1");
  platform_->Respond(kJobList, first);
  io::OutputFormat json;
  ASSERT_THAT(json.Set("json"), IsOk());
  deps_.format = &json;
  ASSERT_THAT(Run(ListKind::kJobs, {}), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("\"next_page_token\": \"t1\""));
  EXPECT_THAT(out_.str(), HasSubstr("\"id\": \"aijob-e00job1\""));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Type")));
  ASSERT_EQ(platform_->Calls(kJobList).size(), 1u);
  const auto& sent =
      static_cast<const pb::ListJobsRequest&>(*platform_->Calls(kJobList)[0].request);
  EXPECT_EQ(sent.page_size(), 0);
  EXPECT_EQ(sent.page_token(), "");
}

TEST_F(ListCommandTest, AFailedLookupPrintsNothing) {
  platform_->Put(Endpoint(1));
  platform_->FailWith(kJobList, grpc::StatusCode::PERMISSION_DENIED, "denied");
  Status s = Overview();
  ASSERT_THAT(s, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_TRUE(platform_->Calls(kDuzezoList).empty());
}

TEST_F(ListCommandTest, StatesAreColouredOnlyWithColor) {
  platform_->Put(Endpoint(1));
  deps_.color = true;
  ASSERT_THAT(Run(ListKind::kEndpoints, {}), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("\x1b[32mRUNNING\x1b[0m"));
  out_.str("");
  deps_.color = false;
  ASSERT_THAT(Run(ListKind::kEndpoints, {}), IsOk());
  EXPECT_THAT(out_.str(), Not(HasSubstr("\x1b[")));
}

TEST(ListFlagsTest, EachKindBindsItsFlags) {
  struct Case {
    ListKind kind;
    std::vector<std::string> argv;
    ListOptions want;
  };
  for (const Case& c : std::vector<Case>{
           {ListKind::kOverview, {}, {.parent_id = "", .page_size = 3}},
           {ListKind::kOverview,
            {"--parent-id", "project-e00x", "--page-size", "7"},
            {.parent_id = "project-e00x", .page_size = 7}},
           {ListKind::kJobs, {}, {.parent_id = "", .page_size = 0}},
           {ListKind::kEndpoints, {"--parent-id=project-e00y"}, {.parent_id = "project-e00y"}},
           {ListKind::kDuzezos, {"--parent-id", "project-e00z"}, {.parent_id = "project-e00z"}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("list");
    ListOptions options;
    AddListFlags(fs, options, c.kind);
    ASSERT_THAT(fs.Parse(c.argv), IsOk());
    EXPECT_EQ(options.parent_id, c.want.parent_id);
    EXPECT_EQ(options.page_size, c.want.page_size);
  }
}

TEST(ListFlagsTest, BadValuesAndOtherKindsFlagsFail) {
  struct Case {
    ListKind kind;
    std::vector<std::string> argv;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {ListKind::kOverview, {"--page-size", "many"}, "invalid argument \"many\""},
           {ListKind::kOverview, {"--parent-id"}, "flag needs an argument: --parent-id"},
           {ListKind::kJobs, {"--page-size", "3"}, "unknown flag: --page-size"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("list");
    ListOptions options;
    AddListFlags(fs, options, c.kind);
    Status s = fs.Parse(c.argv);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().Message(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorix::cli::ai::list_command_test
