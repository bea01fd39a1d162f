// The billing v1 pricing-policy commands in the real binary, against the fake platform: the
// group lifted into `quorix billing` (with `billing v1` kept as an alias), create with its
// oneof members and hidden "v-1" names, the profile's parent fill, --async, the reads and
// the paging list, update in patch and full mode with relative labels and reset masks,
// delete and the operation group, edit through the user's editor, and validate-only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "quorix/billing/v1/pricing_policy.pb.h"
#include "quorix/billing/v1/pricing_policy_service.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::billing::v1::commands_e2e {
namespace {

namespace pb = ::quorix::billing::v1;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kPolicyId[] = "pricingpolicy-e00p1";
constexpr char kPolicies[] = "/quorix.billing.v1.PricingPolicyService/";

std::string Method(const char* name) { return std::string(kPolicies) + name; }

pb::PricingPolicy MakePolicy(const std::string& id, const std::string& name) {
  pb::PricingPolicy p;
  p.mutable_metadata()->set_id(id);
  p.mutable_metadata()->set_parent_id(kProject);
  p.mutable_metadata()->set_name(name);
  (*p.mutable_metadata()->mutable_labels())["a"] = "0";
  (*p.mutable_metadata()->mutable_labels())["b"] = "2";
  p.mutable_spec()->mutable_compute_instance_spec()->mutable_v1()->set_platform("gpu-h100-sxm");
  p.mutable_spec()->mutable_pricing()->mutable_max_price_v1()->set_max_price("3.515");
  p.mutable_status()->set_state(pb::PricingPolicyStatus::STATE_ACTIVE);
  return p;
}

class PricingPolicyTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakePolicy(kPolicyId, "policy-1"));
  }

  e2e::RunResult Policy(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"billing", "pricing-policy"}, args), input);
  }
};

TEST_F(PricingPolicyTest, TheGroupIsLiftedAndV1StaysAnAlias) {
  e2e::RunResult r = cli_.Run({"billing"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("pricing-policy"));
  EXPECT_THAT(r.out, HasSubstr("Manages pricing policies for preemptible VMs."));
  EXPECT_THAT(r.out, HasSubstr("v1alpha1"));
  r = cli_.Run({"billing", "v1", "pricing-policy", "get", kPolicyId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("name: policy-1"));
  // Too many positional arguments are bad input, before any call.
  platform_->ClearCalls();
  r = Policy({"create", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  r = Policy({"get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(PricingPolicyTest, CreatePlacesTheOneofMembersAndPrintsTheNewPolicy) {
  // The platform under its hidden second name; the parent from the profile.
  e2e::RunResult r =
      Policy({"create", "--name", "spot-h100", "--compute-instance-spec-v-1-platform",
              "gpu-h100-sxm", "--pricing-max-price-v1-max-price", "2.5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreatePricingPolicyRequest>(Method("Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(sent.metadata().name(), "spot-h100");
  EXPECT_EQ(sent.spec().compute_instance_spec().v1().platform(), "gpu-h100-sxm");
  EXPECT_EQ(sent.spec().pricing().max_price_v1().max_price(), "2.5");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_THAT(r.out, HasSubstr("name: spot-h100"));
  EXPECT_THAT(r.out, HasSubstr("max_price: \"2.5\""));
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);

  // Only the metadata given: no spec is sent at all.
  platform_->ClearCalls();
  r = Policy({"create", "--name", "bare", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreatePricingPolicyRequest>(Method("Create"));
  EXPECT_FALSE(sent.has_spec());
  // --async prints the operation's ID and nothing else.
  EXPECT_THAT(r.out, MatchesRegex("[^\n ]+\n"));
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());
}

TEST_F(PricingPolicyTest, ReadsTakeTheIdFromEitherPlace) {
  e2e::RunResult r = Policy({"get", kPolicyId, "--id", kPolicyId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"state\": \"STATE_ACTIVE\""));
  r = Policy({"get", kPolicyId, "--id", "pricingpolicy-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  // Both IDs as typed, however long.
  platform_->ClearCalls();
  r = Policy({"get", "billingpricingpolicy-e002j9noqd7mnjgzp216", "--id", "other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different: "
                               "\"billingpricingpolicy-e002j9noqd7mnjgzp216\" and \"other\"\n"));
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());

  r = Policy({"get-by-name", "--name", "policy-1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto by_name = OnlyRequest<::quorix::common::v1::GetByNameRequest>(Method("GetByName"));
  EXPECT_EQ(by_name.parent_id(), kProject);
  EXPECT_THAT(r.out, HasSubstr("id: " + std::string(kPolicyId)));

  r = Policy({"get", "pricingpolicy-e00none"});
  EXPECT_NE(r.exit_code, 0);
}

TEST_F(PricingPolicyTest, ListPagesAndAllFetchesEveryPage) {
  for (int i = 2; i <= 5; ++i)
    platform_->Put(
        MakePolicy("pricingpolicy-e00p" + std::to_string(i), "policy-" + std::to_string(i)));
  e2e::RunResult r = Policy({"list", "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"2\""));
  auto first = OnlyRequest<pb::ListPricingPoliciesRequest>(Method("List"));
  EXPECT_EQ(first.parent_id(), kProject);
  EXPECT_EQ(first.page_size(), 2);

  platform_->ClearCalls();
  r = Policy(
      {"list", "--all", "--page-size", "2", "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (int i = 1; i <= 5; ++i) EXPECT_THAT(r.out, HasSubstr("policy-" + std::to_string(i)));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method("List"));
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const pb::ListPricingPoliciesRequest&>(*call.request).page_size(), 0);
}

TEST_F(PricingPolicyTest, UpdateSendsItsModeInTheResetMask) {
  const std::string update = Method("Update");
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> masks;
  } cases[] = {
      // Patch mode: a changed name alone, the mask empty.
      {{"--name", "renamed"}, {""}},
      // A flag given its default text resets its field.
      {{"--name", ""}, {"metadata.name"}},
      {{"--pricing-max-price-v-1-max-price", "4.2"}, {""}},
      {{"--clear-mask", "spec.pricing"}, {"spec.pricing"}},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    std::vector<std::string> args = {"update", kPolicyId, "--async"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = Policy(args);
    ASSERT_EQ(r.exit_code, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(ResetMasks(update), c.masks) << c.args[0];
  }
  auto sent = OnlyRequest<pb::UpdatePricingPolicyRequest>(update);
  EXPECT_EQ(sent.metadata().id(), kPolicyId);

  // Input data means full mode: the client computes the mask from the whole request.
  platform_->ClearCalls();
  e2e::RunResult r =
      Policy({"update", "--async", "-"}, R"({"metadata":{"id":"pricingpolicy-e00p1","name":"x"}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> masks = ResetMasks(update);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_THAT(masks[0], HasSubstr("labels"));
  EXPECT_THAT(masks[0], HasSubstr("spec"));

  r = Policy({"update", kPolicyId, "--patch=false", "--full=false"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("please use '--patch=true' to update only set fields"));
  r = Policy({"update", kPolicyId, "--clear-mask", ""});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("parse --clear-mask: mask path #1 is empty"));
}

TEST_F(PricingPolicyTest, RelativeLabelsStartFromTheCurrentPolicy) {
  const std::string update = Method("Update");
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> labels;
  } cases[] = {
      {{"--labels-add", "a=1"}, {{"a", "1"}, {"b", "2"}}},
      {{"--labels-remove", "b"}, {{"a", "0"}}},
      {{"--labels-add", "c=3", "--labels-remove", "a"}, {{"b", "2"}, {"c", "3"}}},
  };
  for (const auto& c : cases) {
    platform_->Put(MakePolicy(kPolicyId, "policy-1"));
    platform_->ClearCalls();
    std::vector<std::string> args = {"update", kPolicyId, "--async"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = Policy(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::UpdatePricingPolicyRequest>(update);
    std::map<std::string, std::string> got(sent.metadata().labels().begin(),
                                           sent.metadata().labels().end());
    EXPECT_EQ(got, c.labels) << c.args[1];
    EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
  }
  // Removing puts the labels into the reset mask, so a removed key is cleared.
  EXPECT_EQ(ResetMasks(update), std::vector<std::string>{"metadata.labels"});
  e2e::RunResult r = Policy({"update", kPolicyId, "--labels", "x=y", "--labels-add", "c=d"});
  EXPECT_NE(r.exit_code, 0);
}

TEST_F(PricingPolicyTest, DeleteAndTheOperationGroup) {
  e2e::RunResult r = Policy({"delete", kPolicyId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The finished operation is printed, not the deleted policy.
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"" + std::string(kPolicyId) + "\""));
  EXPECT_THAT(r.out, Not(HasSubstr("policy-1")));
  EXPECT_FALSE(platform_->Find<pb::PricingPolicy>(kPolicyId).has_value());

  r = Policy({"operation", "list", "--resource-id", kPolicyId, "--ids-only", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith(R"({"ids":[")"));
  EXPECT_THAT(r.out, EndsWith("\"]}\n"));
  const std::string op_id = r.out.substr(9, r.out.find('"', 9) - 9);
  r = Policy({"operation", "get", op_id});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("id: " + op_id));
  r = Policy({"operation", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("the operation ID is not specified"));
  r = Policy({"operation", "wait", "{}"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("the operation ID has an invalid format"));
  r = Policy({"operation", "list"});
  EXPECT_NE(r.exit_code, 0);
}

TEST_F(PricingPolicyTest, EditSendsTheEditedPolicy) {
  const std::string editor =
      WriteEditor("sed -i 's/max_price: \"3.515\"/max_price: \"4.000\"/' \"$f\"");
  e2e::RunResult r = Policy({"edit", kPolicyId, "--editor", editor}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:"));
  auto sent = OnlyRequest<pb::UpdatePricingPolicyRequest>(Method("Update"));
  EXPECT_EQ(sent.spec().pricing().max_price_v1().max_price(), "4.000");
  EXPECT_EQ(sent.metadata().id(), kPolicyId);
  EXPECT_THAT(r.out, HasSubstr("max_price: \"4.000\""));
}

// Edit-by-name finds the policy by its parent and name, and after a rename fetches it under
// the new name.
TEST_F(PricingPolicyTest, EditByNameFollowsARename) {
  const std::string editor =
      WriteEditor("sed -i 's/name: policy-1/name: policy-one/' \"$f\"", "rename.sh");
  e2e::RunResult r = Policy({"edit-by-name", "--name", "policy-1", "--editor", editor}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::UpdatePricingPolicyRequest>(Method("Update")).metadata().name(),
            "policy-one");
  std::vector<fakeplatform::RecordedCall> by_name = platform_->Calls(Method("GetByName"));
  ASSERT_EQ(by_name.size(), 2u);
  EXPECT_EQ(static_cast<const ::quorix::common::v1::GetByNameRequest&>(*by_name[1].request).name(),
            "policy-one");
  EXPECT_THAT(r.out, HasSubstr("name: policy-one"));
}

TEST_F(PricingPolicyTest, ValidateOnlyChecksTheRulesAndSendsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // The platform is required by the schema, the oneof member's message with it.
  e2e::RunResult r =
      Policy({"create", "--parent-id", kProject, "--pricing-max-price-v1-max-price", "2.5"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Policy({"create", "--parent-id", kProject, "--compute-instance-spec-v1-platform", "gpu",
              "--pricing-max-price-v1-max-price", "2.5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Policy({"get"});
  EXPECT_EQ(r.exit_code, 2);
  // Updates and edits are validated too: nothing is read for the labels, nothing is sent.
  r = Policy({"update", kPolicyId, "--parent-id", kProject, "--labels-add", "a=1", "--diff"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());

  const std::string editor = WriteEditor("sed -i 's/name: policy-1/name: policy-2/' \"$f\"");
  r = Policy({"edit", kPolicyId, "--editor", editor}, "y\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls(Method("Update")).empty());
}

}  // namespace
}  // namespace quorix::cli::generated::billing::v1::commands_e2e
