// The quotas v1 commands in the real binary, against the fake platform: the group lifted
// into `quotas` and kept under `quotas v1`, a list across pages (one page with its token,
// every page with --all), the optional limit of create and update (absent, zero, the
// largest number, refused when negative) with the update's reset mask, the delete that
// prints its operation, and the operation list --all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/quotas/v1/quota_allowance.pb.h"
#include "quorix/quotas/v1/quota_allowance_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::quotas::v1 {
namespace {

namespace pb = ::quorix::quotas::v1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00quota01";
constexpr char kList[] = "/quorix.quotas.v1.QuotaAllowanceService/List";
constexpr char kCreate[] = "/quorix.quotas.v1.QuotaAllowanceService/Create";
constexpr char kUpdate[] = "/quorix.quotas.v1.QuotaAllowanceService/Update";
constexpr char kDelete[] = "/quorix.quotas.v1.QuotaAllowanceService/Delete";
constexpr char kGet[] = "/quorix.quotas.v1.QuotaAllowanceService/Get";

pb::QuotaAllowance Allowance(const std::string& id, const std::string& name, uint64_t limit) {
  pb::QuotaAllowance a;
  a.mutable_metadata()->set_id(id);
  a.mutable_metadata()->set_parent_id(kProject);
  a.mutable_metadata()->set_name(name);
  a.mutable_spec()->set_limit(limit);
  a.mutable_spec()->set_region("eu-north1");
  return a;
}

class QuotasCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"quotas", "quota-allowance"}, args));
  }
};

TEST_F(QuotasCommandsTest, TheGroupIsLiftedIntoQuotasAndStaysUnderV1) {
  platform_->Put(Allowance("quotaallowance-e00q1", "compute.disk.size.network-ssd", 10));
  for (const std::vector<std::string>& head :
       {std::vector<std::string>{"quotas", "quota-allowance"},
        std::vector<std::string>{"quotas", "v1", "quota-allowance"}}) {
    e2e::RunResult r = cli_.Run(
        e2e::Words(head, {"get", "quotaallowance-e00q1", "--format", "jsonpath={.spec.limit}"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "10\n");
  }
  e2e::RunResult r = cli_.Run({"quotas"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("quota-allowance"));
}

TEST_F(QuotasCommandsTest, ListShowsOnePageWithItsTokenOrFollowsEveryPage) {
  for (int i = 1; i <= 5; ++i) {
    platform_->Put(
        Allowance("quotaallowance-e00q" + std::to_string(i), "quota-" + std::to_string(i), i));
  }
  e2e::RunResult r = Run({"list", "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"2\""));
  EXPECT_THAT(r.out, HasSubstr("quota-2"));
  EXPECT_THAT(r.out, Not(HasSubstr("quota-3")));
  auto sent = OnlyRequest<pb::ListQuotaAllowancesRequest>(kList);
  EXPECT_EQ(sent.page_size(), 2);
  EXPECT_EQ(sent.parent_id(), kProject) << "the profile's project fills the parent";

  // The next page by its token.
  platform_->ClearCalls();
  r = Run({"list", "--page-size", "2", "--page-token", "2", "--format",
           "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "quota-3 quota-4\n");

  // --all asks for the service's page size on every page and prints one merged list.
  pb::ListQuotaAllowancesResponse first, second;
  *first.add_items() = Allowance("quotaallowance-e00a1", "a1", 1);
  first.set_next_page_token("t1");
  *second.add_items() = Allowance("quotaallowance-e00a2", "a2", 2);
  platform_->Respond(kList, first);
  platform_->Respond(kList, second);
  platform_->ClearCalls();
  r = Run({"list", "--all", "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"a1\""));
  EXPECT_THAT(r.out, HasSubstr("\"a2\""));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const pb::ListQuotaAllowancesRequest&>(*call.request).page_size(), 0);
  EXPECT_EQ(static_cast<const pb::ListQuotaAllowancesRequest&>(*calls[1].request).page_token(),
            "t1");
}

// The limit is sent only when --limit is given, so that 0 and "no limit given" differ.
TEST_F(QuotasCommandsTest, CreateSendsTheLimitOnlyWhenGiven) {
  const struct {
    std::vector<std::string> flags;
    bool has_limit;
    uint64_t limit;
  } cases[] = {
      {{}, false, 0},
      {{"--limit", "0"}, true, 0},
      {{"--limit", "18446744073709551615"}, true, 18446744073709551615ull},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Run(e2e::Words(
        {"create", "--name", "compute.disk.size.network-ssd", "--region", "eu-north1", "--async"},
        c.flags));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::CreateQuotaAllowanceRequest>(kCreate);
    EXPECT_EQ(sent.spec().region(), "eu-north1");
    EXPECT_EQ(sent.spec().has_limit(), c.has_limit) << r.out;
    EXPECT_EQ(sent.spec().limit(), c.limit);
    EXPECT_EQ(sent.metadata().parent_id(), kProject);
  }
  platform_->ClearCalls();
  e2e::RunResult r = Run({"create", "--limit", "-1"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("--limit"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// An update to 0 resets the limit: the value equals the flag's default text, so its path
// joins the reset mask. The allowance read after the operation is printed.
TEST_F(QuotasCommandsTest, UpdateToZeroPutsTheLimitInTheResetMask) {
  platform_->Put(Allowance("quotaallowance-e00q1", "quota-1", 10));
  e2e::RunResult r = Run({"update", "quotaallowance-e00q1", "--limit", "0", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kUpdate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateQuotaAllowanceRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), "quotaallowance-e00q1");
  EXPECT_TRUE(sent.spec().has_limit());
  EXPECT_EQ(sent.spec().limit(), 0u);
  EXPECT_THAT(std::string(calls[0].metadata.First("x-resetmask")), HasSubstr("spec.limit"));
  EXPECT_THAT(r.out, HasSubstr("\"quotaallowance-e00q1\""));

  // A limit changed to another value resets none of the allowance's settings.
  platform_->ClearCalls();
  r = Run({"update", "quotaallowance-e00q1", "--limit", "7", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  calls = platform_->Calls(kUpdate);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(std::string(calls[0].metadata.First("x-resetmask")), Not(HasSubstr("spec.limit")));

  // The region cannot change, so an update has no flag for it.
  r = Run({"update", "quotaallowance-e00q1", "--region", "eu-west1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag: --region"));
}

// Deleting resets the quota: the finished operation is printed, no allowance is read.
TEST_F(QuotasCommandsTest, DeletePrintsTheFinishedOperation) {
  platform_->Put(Allowance("quotaallowance-e00q1", "quota-1", 10));
  e2e::RunResult r = Run({"delete", "quotaallowance-e00q1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::DeleteQuotaAllowanceRequest>(kDelete).id(), "quotaallowance-e00q1");
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"quotaallowance-e00q1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("\"spec\"")));
  EXPECT_TRUE(platform_->Calls(kGet).empty());
}

TEST_F(QuotasCommandsTest, OperationListAllLetsTheServiceChooseThePageSize) {
  const std::string list = "/quorix.common.v1.OperationService/List";
  ::quorix::common::v1::ListOperationsResponse first, second;
  first.add_operations()->set_id("op-1");
  first.set_next_page_token("t1");
  second.add_operations()->set_id("op-2");
  platform_->Respond(list, first);
  platform_->Respond(list, second);
  e2e::RunResult r = Run({"operation", "list", "--resource-id", "quotaallowance-e00q1", "--all",
                          "--page-size", "7", "--ids-only", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"op-1\""));
  EXPECT_THAT(r.out, HasSubstr("\"op-2\""));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(list);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(
        static_cast<const ::quorix::common::v1::ListOperationsRequest&>(*call.request).page_size(),
        0);

  r = Run({"operation", "list"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("\"resource-id\""));
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::generated::quotas::v1
