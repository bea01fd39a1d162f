// The List calls of the workload lists against the fake platform: one page or every page,
// a page token the service repeats, failures, and the bounded look at the Duzezos.
#include "cli/commands/ai/list/list_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ai::list_calls_test {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

constexpr char kProject[] = "project-e00own";
constexpr char kJobList[] = "/quorix.ai.v1.JobService/List";
constexpr char kDuzezoList[] = "/quorix.ai.v1.DuzezoService/List";

pb::Job Job(std::string id) {
  pb::Job job;
  job.mutable_metadata()->set_id(std::move(id));
  job.mutable_metadata()->set_parent_id(kProject);
  return job;
}

pb::ListJobsResponse JobPage(std::vector<std::string> ids, std::string next) {
  pb::ListJobsResponse page;
  for (auto& id : ids) *page.add_items() = Job(id);
  page.set_next_page_token(std::move(next));
  return page;
}

std::vector<std::string> Ids(const std::vector<pb::Job>& jobs) {
  std::vector<std::string> ids;
  for (const auto& j : jobs) ids.push_back(j.metadata().id());
  return ids;
}

class ListCallsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, {"tok"});
    ASSERT_THAT(sdk, IsOk());
    jobs_ = clients::NewJobService(*sdk);
    endpoints_ = clients::NewEndpointService(*sdk);
    duzezos_ = clients::NewDuzezoService(*sdk);
  }

  // The page tokens and sizes of the List calls of `method`, in order.
  template <typename Request>
  std::vector<std::pair<std::string, int64_t>> Sent(std::string_view method) {
    std::vector<std::pair<std::string, int64_t>> sent;
    for (const auto& call : platform_->Calls(method)) {
      const auto& r = static_cast<const Request&>(*call.request);
      EXPECT_EQ(r.parent_id(), kProject);
      sent.emplace_back(r.page_token(), r.page_size());
    }
    return sent;
  }

  vosdk::conn::CallContext ctx_;
  std::unique_ptr<FakePlatform> platform_;
  std::unique_ptr<clients::JobService> jobs_;
  std::unique_ptr<clients::EndpointService> endpoints_;
  std::unique_ptr<clients::DuzezoService> duzezos_;
};

TEST_F(ListCallsTest, AllFollowsEveryPageInOrder) {
  platform_->Respond(kJobList, JobPage({"aijob-e00j1", "aijob-e00j2"}, "t1"));
  platform_->Respond(kJobList, JobPage({"aijob-e00j3"}, "t2"));
  platform_->Respond(kJobList, JobPage({"aijob-e00j4"}, ""));
  auto jobs = ListJobs(ctx_, *jobs_, kProject, 0, /*all=*/true);
  ASSERT_THAT(jobs, IsOk());
  EXPECT_THAT(Ids(*jobs), ElementsAre("aijob-e00j1", "aijob-e00j2", "aijob-e00j3", "aijob-e00j4"));
  EXPECT_THAT(
      Sent<pb::ListJobsRequest>(kJobList),
      ElementsAre(std::pair<std::string, int64_t>{"", 0}, std::pair<std::string, int64_t>{"t1", 0},
                  std::pair<std::string, int64_t>{"t2", 0}));
}

TEST_F(ListCallsTest, OnePageOnlyWithoutAllEvenWhenMoreFollow) {
  platform_->Respond(kJobList, JobPage({"aijob-e00j1"}, "t1"));
  auto jobs = ListJobs(ctx_, *jobs_, kProject, 4, /*all=*/false);
  ASSERT_THAT(jobs, IsOk());
  EXPECT_THAT(Ids(*jobs), ElementsAre("aijob-e00j1"));
  EXPECT_THAT(Sent<pb::ListJobsRequest>(kJobList),
              ElementsAre(std::pair<std::string, int64_t>{"", 4}));
}

TEST_F(ListCallsTest, ARepeatedPageTokenEndsTheLoopWithAnInternalError) {
  // The second page hands out the token of the first again: without the check the loop
  // would ask for the same page for ever.
  platform_->Respond(kJobList, JobPage({"aijob-e00j1"}, "t1"));
  platform_->Respond(kJobList, JobPage({"aijob-e00j2"}, "t2"));
  platform_->Respond(kJobList, JobPage({"aijob-e00j3"}, "t1"));
  auto jobs = ListJobs(ctx_, *jobs_, kProject, 0, /*all=*/true);
  ASSERT_THAT(jobs, IsErrorKind<errors::InternalError>());
  EXPECT_EQ(jobs.error().Message(),
            "the service repeated the page token \"t1\" of an earlier page");
  EXPECT_EQ(platform_->Calls(kJobList).size(), 3u);
}

TEST_F(ListCallsTest, AFailedPageIsAnAuxiliaryCallErrorAndDropsEarlierPages) {
  platform_->Respond(kJobList, JobPage({"aijob-e00j1"}, "t1"));
  platform_->FailWith(kJobList, grpc::StatusCode::PERMISSION_DENIED, "no access to the project");
  auto jobs = ListJobs(ctx_, *jobs_, kProject, 0, /*all=*/true);
  ASSERT_THAT(jobs, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(jobs.error().Message(), HasSubstr("no access to the project"));
  EXPECT_EQ(errors::StatusCodeOf(jobs.error()), grpc::StatusCode::PERMISSION_DENIED);
}

TEST_F(ListCallsTest, EndpointsAreListedFromTheStoreByParent) {
  for (const char* id : {"aiendpoint-e00a", "aiendpoint-e00b"}) {
    pb::Endpoint e;
    e.mutable_metadata()->set_id(id);
    e.mutable_metadata()->set_parent_id(kProject);
    platform_->Put(e);
  }
  pb::Endpoint other;
  other.mutable_metadata()->set_id("aiendpoint-e00c");
  other.mutable_metadata()->set_parent_id("project-e00other");
  platform_->Put(other);
  auto endpoints = ListEndpoints(ctx_, *endpoints_, kProject, 0, /*all=*/true);
  ASSERT_THAT(endpoints, IsOk());
  ASSERT_EQ(endpoints->size(), 2u);
  EXPECT_EQ((*endpoints)[1].metadata().id(), "aiendpoint-e00b");
}

TEST_F(ListCallsTest, TheDuzezoSummaryAsksForOneMoreThanItShows) {
  struct Case {
    int64_t limit;
    int answered;
    std::string next;
    size_t shown;
    bool more;
  };
  for (const Case& c : std::vector<Case>{{5, 6, "", 5, true},
                                         {5, 5, "", 5, false},
                                         {3, 3, "t1", 3, true},  // a next page alone counts
                                         {3, 2, "", 2, false},
                                         {1, 0, "", 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.limit << " " << c.answered << " " << c.next);
    platform_->ClearCalls();
    pb::ListDuzezosResponse page;
    for (int i = 0; i < c.answered; ++i)
      page.add_items()->mutable_metadata()->set_id("duzezo-e00d" + std::to_string(i));
    page.set_next_page_token(c.next);
    platform_->Respond(kDuzezoList, page);
    auto summary = ListDuzezosSummary(ctx_, *duzezos_, kProject, c.limit);
    ASSERT_THAT(summary, IsOk());
    EXPECT_EQ(summary->items.size(), c.shown);
    EXPECT_EQ(summary->more, c.more);
    if (c.shown > 0)
      EXPECT_EQ(summary->items.back().metadata().id(), "duzezo-e00d" + std::to_string(c.shown - 1));
    EXPECT_THAT(Sent<pb::ListDuzezosRequest>(kDuzezoList),
                ElementsAre(std::pair<std::string, int64_t>{"", c.limit + 1}));
  }
}

TEST_F(ListCallsTest, AFailedDuzezoListIsAnAuxiliaryCallError) {
  platform_->FailWith(kDuzezoList, grpc::StatusCode::PERMISSION_DENIED, "denied");
  EXPECT_THAT(ListDuzezosSummary(ctx_, *duzezos_, kProject, 3),
              IsErrorKind<errors::ExtraCallError>());
}

TEST(OneMoreTest, AddsOneUnlessItWouldOverflow) {
  EXPECT_EQ(OneMore(3), 4);
  EXPECT_EQ(OneMore(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
}

}  // namespace
}  // namespace quorix::cli::ai::list_calls_test
