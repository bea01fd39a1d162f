// The capacity v1 commands in the real binary, against the fake platform: the groups
// lifted into `capacity`, the allowance create with and without its optional limit and
// the delete that prints its operation, the block group found by its resource affinity
// (the oneof sent only when one of its flags is given, the hidden spelling of a flag),
// the block group's resources, and the tenant's resource advice across every page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/capacity/v1/capacity_allowance.pb.h"
#include "quorix/capacity/v1/capacity_allowance_service.pb.h"
#include "quorix/capacity/v1/capacity_block_group.pb.h"
#include "quorix/capacity/v1/capacity_block_group_service.pb.h"
#include "quorix/capacity/v1/resource_advice_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::capacity::v1 {
namespace {

namespace pb = ::quorix::capacity::v1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The profile's parent is a tenant: block groups and advice are listed under it.
constexpr char kTenant[] = "tenant-e00cap0001";
constexpr char kAllowances[] = "/quorix.capacity.v1.CapacityAllowanceService/";
constexpr char kGroups[] = "/quorix.capacity.v1.CapacityBlockGroupService/";
constexpr char kAdvice[] = "/quorix.capacity.v1.ResourceAdviceService/List";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

class CapacityCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kTenant)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"capacity"}, args));
  }
};

TEST_F(CapacityCommandsTest, AllowanceCreateSendsTheLimitOnlyWhenGivenAndDeleteEndsInTheOperation) {
  const struct {
    std::vector<std::string> flags;
    bool has_limit;
  } cases[] = {{{}, false}, {{"--limit", "0"}, true}};
  for (const auto& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r =
        Run(e2e::Words({"capacity-allowance", "create", "--parent-id", "project-e00p1",
                        "--capacity-block-group-id", "capacityblockgroup-e00g1", "--async"},
                       c.flags));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::CreateCapacityAllowanceRequest>(Method(kAllowances, "Create"));
    EXPECT_EQ(sent.metadata().parent_id(), "project-e00p1");
    EXPECT_EQ(sent.spec().capacity_block_group_id(), "capacityblockgroup-e00g1");
    EXPECT_EQ(sent.spec().has_limit(), c.has_limit);
    EXPECT_EQ(sent.spec().limit(), 0u);
  }

  pb::CapacityAllowance allowance;
  allowance.mutable_metadata()->set_id("capacityallowance-e00a1");
  allowance.mutable_metadata()->set_parent_id("project-e00p1");
  platform_->Put(allowance);
  platform_->ClearCalls();
  e2e::RunResult r =
      Run({"capacity-allowance", "delete", "capacityallowance-e00a1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"capacityallowance-e00a1\""));
  EXPECT_TRUE(platform_->Calls(Method(kAllowances, "Get")).empty());

  // The block group's allowances come one page at a time, with the token to go on.
  pb::ListCapacityAllowancesResponse page;
  page.add_items()->mutable_metadata()->set_id("capacityallowance-e00a1");
  page.set_next_page_token("next-1");
  platform_->Respond(Method(kAllowances, "ListByCapacityBlockGroup"), page);
  r = Run({"capacity-allowance", "list-by-capacity-block-group", "--capacity-block-group-id",
           "capacityblockgroup-e00g1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"next-1\""));
  r = Run({"capacity-allowance", "list-by-capacity-block-group", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag --all"));
}

TEST_F(CapacityCommandsTest, GetByResourceAffinitySendsTheAffinityOnlyWhenOneOfItsFlagsIsGiven) {
  pb::CapacityBlockGroup group;
  group.mutable_metadata()->set_id("capacityblockgroup-e00g1");
  const std::string get = Method(kGroups, "GetByResourceAffinity");
  const struct {
    std::vector<std::string> flags;
    bool has_affinity;
    std::string platform;
    std::string fabric;
  } cases[] = {
      {{}, false, "", ""},
      {{"--resource-affinity-compute-v1-platform", "gpu-h100-sxm"}, true, "gpu-h100-sxm", ""},
      {{"--resource-affinity-compute-v-1-fabric", "fabric-2"}, true, "", "fabric-2"},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    platform_->Respond(get, group);
    e2e::RunResult r =
        Run(e2e::Words({"capacity-block-group", "get-by-resource-affinity", "--parent-id", kTenant,
                        "--region", "eu-north1", "--format", "jsonpath={.metadata.id}"},
                       c.flags));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "capacityblockgroup-e00g1\n");
    auto sent = OnlyRequest<pb::GetCapacityBlockGroupByResourceAffinityRequest>(get);
    EXPECT_EQ(sent.parent_id(), kTenant);
    EXPECT_EQ(sent.region(), "eu-north1");
    EXPECT_EQ(sent.has_resource_affinity(), c.has_affinity);
    EXPECT_EQ(sent.resource_affinity().has_compute_v1(), c.has_affinity);
    EXPECT_EQ(sent.resource_affinity().compute_v1().platform(), c.platform);
    EXPECT_EQ(sent.resource_affinity().compute_v1().fabric(), c.fabric);
  }

  // An affinity from the input data stays as it is when no affinity flag is given.
  platform_->ClearCalls();
  platform_->Respond(get, group);
  e2e::RunResult r = Run({"capacity-block-group", "get-by-resource-affinity",
                          "{\"resource_affinity\": {\"compute_v1\": {\"platform\": \"cpu-e2\"}}}",
                          "--region", "eu-west1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::GetCapacityBlockGroupByResourceAffinityRequest>(get);
  EXPECT_EQ(sent.resource_affinity().compute_v1().platform(), "cpu-e2");
  EXPECT_EQ(sent.region(), "eu-west1");

  r = Run({"capacity-block-group", "get-by-resource-affinity", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

TEST_F(CapacityCommandsTest, ListResourcesPrintsTheIdsOfTheGroup) {
  pb::ListCapacityBlockGroupResourcesResponse resources;
  resources.add_resource_ids("computeinstance-e00i1");
  resources.add_resource_ids("computeinstance-e00i2");
  platform_->Respond(Method(kGroups, "ListResources"), resources);
  e2e::RunResult r = Run({"capacity-block-group", "list-resources", "capacityblockgroup-e00g1",
                          "--format", "jsonpath={.resource_ids}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("computeinstance-e00i1"));
  EXPECT_THAT(r.out, HasSubstr("computeinstance-e00i2"));
  EXPECT_EQ(
      OnlyRequest<pb::ListCapacityBlockGroupResourcesRequest>(Method(kGroups, "ListResources"))
          .id(),
      "capacityblockgroup-e00g1");
}

TEST_F(CapacityCommandsTest, ResourceAdviceListFollowsEveryPageUnderTheProfilesTenant) {
  pb::ListResourceAdviceResponse first, second;
  first.add_items()->mutable_metadata()->set_id("advice-1");
  first.set_next_page_token("t1");
  second.add_items()->mutable_metadata()->set_id("advice-2");
  platform_->Respond(kAdvice, first);
  platform_->Respond(kAdvice, second);
  e2e::RunResult r = Run({"resource-advice", "list", "--all", "--page-size", "5", "--format",
                          "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "advice-1 advice-2\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kAdvice);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    const auto& sent = static_cast<const pb::ListResourceAdviceRequest&>(*call.request);
    EXPECT_EQ(sent.page_size(), 0);
    EXPECT_EQ(sent.parent_id(), kTenant);
  }
  EXPECT_EQ(static_cast<const pb::ListResourceAdviceRequest&>(*calls[1].request).page_token(),
            "t1");

  // A parent given is sent whatever its kind.
  platform_->ClearCalls();
  r = Run({"resource-advice", "list", "--parent-id", "project-e00p1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ListResourceAdviceRequest>(kAdvice).parent_id(), "project-e00p1");
  r = Run({"resource-advice", "list", "--async"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::generated::capacity::v1
