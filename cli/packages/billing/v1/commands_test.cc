// The billing v1 commands as the engine builds them from the schema and the recipe: the
// version group with its one resource group `pricing-policy`, and per method command its use
// line, Short, argument limit, flags in order with kinds, defaults and annotations,
// `input_json_schema` and the old-help block (golden files testdata/<group>-<command>.txt),
// with the rules checked beside the goldens: required marks along the chain of required
// fields, the hidden "v-1" second names, the request schemas and the help blocks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/flags/normalization_switch.h"
#include "cli/packages/billing/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::billing::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class BillingV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

const char* const kMethodCommands[] = {"create", "get", "get-by-name", "list", "update", "delete"};

TEST_F(BillingV1Test, TheVersionGroupHoldsThePricingPolicyGroup) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  // The schema's billing v1 calculator has no commands: the calculator is v1alpha1's.
  EXPECT_THAT(Names(*v1_), ElementsAre("pricing-policy"));
  Command& group = Find({"pricing-policy"});
  EXPECT_EQ(group.Short(),
            "Manages pricing policies for preemptible VMs.\n"
            "Modifying methods return an Operation and support `X-Idempotency-Key`;\n"
            "the common `common.v1.OperationService` is implemented as well.");
  EXPECT_EQ(group.Long(), "");
  EXPECT_TRUE(group.Aliases().empty());
  EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
  EXPECT_THAT(Names(group), ElementsAre("create", "delete", "edit", "edit-by-name", "get",
                                        "get-by-name", "list", "operation", "update"));
  EXPECT_THAT(Names(Find({"pricing-policy", "operation"})), ElementsAre("get", "list", "wait"));
  EXPECT_EQ(Find({"pricing-policy", "operation"}).Short(),
            "Manage operations for PricingPolicy service.");
}

TEST_F(BillingV1Test, MethodShortsAreTheSchemaComments) {
  const std::map<std::string, std::string> shorts = {
      {"create",
       "Creates a pricing policy. A max_price outside the allowed price range fails\n"
       "with OUT_OF_RANGE; below the current market price it is accepted but the\n"
       "policy starts SCHEDULING_STATE_BLOCKED. Policies per tenant are\n"
       "quota-limited (RESOURCE_EXHAUSTED past the limit).\n"
       "The Operation completes once the policy is ready to back VMs."},
      {"update",
       "Updates a pricing policy. `metadata.name` may change any time; the max_price in\n"
       "`spec.pricing.max_price_v1` only while `status.running_vm_count` is 0\n"
       "(FAILED_PRECONDITION otherwise). Other spec fields are immutable\n"
       "(INVALID_ARGUMENT)."},
      {"delete",
       "Deletes a pricing policy. Requires that no VM runs under the policy and\n"
       "nothing is being preempted (FAILED_PRECONDITION otherwise)."},
      {"get", ""},
      {"get-by-name", ""},
      {"list", ""},
  };
  for (const auto& [name, text] : shorts) {
    Command& cmd = Find({"pricing-policy", name});
    EXPECT_EQ(cmd.Short(), text) << name;
    EXPECT_EQ(cmd.Long(), "") << name;
    EXPECT_EQ(cmd.Example(), "") << name;
  }
}

TEST_F(BillingV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const char* name : kMethodCommands) {
    Command& cmd = Find({"pricing-policy", name});
    const std::string file = std::string("pricing-policy-") + name + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_BILLING_V1_TESTDATA), file);
  }
}

TEST_F(BillingV1Test, EditAndOperationCommandsMatchTheirGoldenFile) {
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "pricing-policy",
                                                 SourceTreePath(QUORIX_BILLING_V1_TESTDATA),
                                                 "pricing-policy-edit-and-operations.txt");
}

TEST_F(BillingV1Test, FlagsStandInTheirLevelsOrder) {
  const std::map<std::string, std::vector<std::string>> flags = {
      {"create",
       {"async", "interactive", "parent-id", "name", "resource-version", "labels",
        "compute-instance-spec-v1-platform", "pricing-max-price-v1-max-price"}},
      {"get", {"id"}},
      {"get-by-name", {"parent-id", "name"}},
      {"list", {"interactive", "all", "parent-id", "page-size", "page-token"}},
      // The immutable compute-instance spec has no update flag.
      {"update",
       {"patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
        "resource-version", "labels", "labels-add", "labels-remove",
        "pricing-max-price-v1-max-price"}},
      {"delete", {"async", "id"}},
  };
  for (const auto& [name, want] : flags) {
    EXPECT_EQ(FlagNames(Find({"pricing-policy", name})), want) << name;
  }
}

// The only member of a required oneof counts as required, and so does every field under a
// chain of required fields; an update marks nothing.
TEST_F(BillingV1Test, RequiredMarksFollowTheChainOfRequiredFields) {
  const std::map<std::string, std::vector<std::string>> required = {
      {"create",
       {"parent-id", "compute-instance-spec-v1-platform", "pricing-max-price-v1-max-price"}},
      {"get", {"id"}},
      {"get-by-name", {"parent-id", "name"}},
      {"list", {"parent-id"}},
      {"update", {}},
      {"delete", {"id"}},
  };
  for (const auto& [name, want] : required) {
    Command& cmd = Find({"pricing-policy", name});
    std::vector<std::string> got;
    for (const std::string& flag : FlagNames(cmd)) {
      if (!quorix::testing::FlagAnnotations(cmd, flag).contains(std::string(kRequiredFlag)))
        continue;
      EXPECT_EQ(FlagAnnotation(cmd, flag, kRequiredFlag), std::vector<std::string>{"true"});
      got.push_back(flag);
    }
    EXPECT_EQ(got, want) << name;
  }
}

TEST_F(BillingV1Test, DigitNamesHaveHiddenSecondNames) {
  Command& create = Find({"pricing-policy", "create"});
  create.Flags();
  EXPECT_EQ(create.Annotation(kFlagAliases),
            R"([{"alias":"compute-instance-spec-v-1-platform",)"
            R"("flag":"compute-instance-spec-v1-platform","hidden":true},)"
            R"({"alias":"pricing-max-price-v-1-max-price",)"
            R"("flag":"pricing-max-price-v1-max-price","hidden":true}])");
  Command& update = Find({"pricing-policy", "update"});
  update.Flags();
  EXPECT_EQ(update.Annotation(kFlagAliases),
            R"([{"alias":"pricing-max-price-v-1-max-price",)"
            R"("flag":"pricing-max-price-v1-max-price","hidden":true}])");
  for (const char* name : {"get", "get-by-name", "list", "delete"}) {
    Command& cmd = Find({"pricing-policy", name});
    cmd.Flags();
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << name;
  }

  ASSERT_TRUE(create.Flags().Set("compute-instance-spec-v-1-platform", "gpu-h100-sxm"));
  EXPECT_EQ(create.Flags().GetString("compute-instance-spec-v1-platform").value_or(""),
            "gpu-h100-sxm");
  ASSERT_TRUE(update.Flags().Set("pricing-max-price-v-1-max-price", "3.515"));
  EXPECT_EQ(update.Flags().GetString("pricing-max-price-v1-max-price").value_or(""), "3.515");
  EXPECT_FALSE(update.Flags().Set("compute-instance-spec-v-1-platform", "x"));
  EXPECT_THAT(HelpBlock(create), Not(HasSubstr("v-1")));
  // While the docs list the tree, an alias is a name of its own.
  flags::SkipFlagNormalization() = true;
  EXPECT_FALSE(create.Flags().Set("pricing-max-price-v-1-max-price", "1"));
  flags::SkipFlagNormalization() = false;
}

TEST_F(BillingV1Test, RequestSchemasListTheFlaggedFieldsWithTheirTags) {
  const std::string id_schema =
      "{\n"
      "  \"type\": \"structure\",\n"
      "  \"children\": {\n"
      "    \"id\": {\n"
      "      \"name\": \"id\",\n"
      "      \"type\": \"string\",\n"
      "      \"tags\": [\n"
      "        \"[required]\",\n"
      "        \"[identifier]\"\n"
      "      ]\n"
      "    }\n"
      "  }\n"
      "}";
  for (const char* name : {"get", "delete"}) {
    Command& cmd = Find({"pricing-policy", name});
    cmd.Flags();
    EXPECT_EQ(cmd.Annotation(kInputJsonSchema), id_schema) << name;
  }

  Command& create = Find({"pricing-policy", "create"});
  create.Flags();
  const std::string created(create.Annotation(kInputJsonSchema).value_or(""));
  const nlohmann::json c = nlohmann::json::parse(created);
  EXPECT_EQ(c["children"]["metadata"]["tags"], nlohmann::json::parse(R"(["[required]"])"));
  EXPECT_EQ(c["children"]["metadata"]["comments"],
            nlohmann::json::parse(R"(["Common resource metadata."])"));
  EXPECT_FALSE(c["children"]["metadata"]["children"].contains("id"));
  std::vector<std::string> metadata;
  for (const auto& [key, value] : c["children"]["metadata"]["children"].items())
    metadata.push_back(key);
  EXPECT_THAT(metadata, ElementsAre("labels", "name", "parent_id", "resource_version"));
  const nlohmann::json& spec = c["children"]["spec"]["children"];
  EXPECT_EQ(spec["compute_instance_spec"]["tags"],
            nlohmann::json::parse(R"(["[required]","[immutable]"])"));
  EXPECT_EQ(spec["compute_instance_spec"]["children"]["v1"]["children"]["platform"]["comments"],
            nlohmann::json::parse(R"(["Compute platform. Example: \"gpu-h100-sxm\"."])"));
  EXPECT_FALSE(spec["compute_instance_spec"]["children"]["v1"].contains("tags"));
  EXPECT_EQ(spec["pricing"]["tags"], nlohmann::json::parse(R"(["[required]"])"));
  EXPECT_TRUE(spec["pricing"]["children"]["max_price_v1"]["children"].contains("max_price"));

  // Update keeps the schema's required tags, has the identifier and no immutable spec.
  Command& update = Find({"pricing-policy", "update"});
  update.Flags();
  const nlohmann::json u =
      nlohmann::json::parse(std::string(update.Annotation(kInputJsonSchema).value_or("{}")));
  EXPECT_EQ(u["children"]["metadata"]["tags"], nlohmann::json::parse(R"(["[required]"])"));
  EXPECT_EQ(u["children"]["metadata"]["children"]["id"]["tags"],
            nlohmann::json::parse(R"(["[identifier]"])"));
  EXPECT_FALSE(u["children"]["spec"]["children"].contains("compute_instance_spec"));
  EXPECT_EQ(u["children"]["spec"]["children"]["pricing"]["tags"],
            nlohmann::json::parse(R"(["[required]"])"));
}

TEST_F(BillingV1Test, ReadBlocksAndTheCreatePricingBlock) {
  const std::map<std::string, std::string> blocks = {
      {"get", "  --id <value> (string) [required]\n"},
      {"get-by-name",
       "  --parent-id <value> (string) [required]\n"
       "  --name <value> (string) [required]\n"},
      {"list",
       "  --parent-id <value> (string) [required]\n"
       "  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"},
  };
  for (const auto& [name, block] : blocks)
    EXPECT_EQ(HelpBlock(Find({"pricing-policy", name})), block) << name;

  const std::string created = HelpBlock(Find({"pricing-policy", "create"}));
  EXPECT_THAT(created, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(created, HasSubstr("  Spec [required]:\n"));
  EXPECT_THAT(created, HasSubstr("    ComputeInstanceSpec [required]:"));
  // A heading's text and the lines under it share one column.
  const std::string pricing = "    Pricing [required]:";
  const size_t at = created.find(pricing);
  ASSERT_NE(at, std::string::npos) << created;
  const std::string tail = created.substr(at);
  const size_t column = tail.find("How the price is set.");
  ASSERT_NE(column, std::string::npos);
  EXPECT_THAT(tail, HasSubstr("\n      MaxPriceV1 [required]:" + std::string(column - 28, ' ') +
                              "Maximum price: the per-GPU `max_price` sets the priority of "
                              "the policy's\n" +
                              std::string(column, ' ') + "VMs for scheduling and preemption.\n"));
  EXPECT_THAT(tail, HasSubstr("\n        --pricing-max-price-v1-max-price <value> (string) "
                              "[required] Per-GPU hourly limit in USD, decimal string 3 digits "
                              "precision. Example: \"3.515\".\n"));
  // Update marks nothing required, headings included.
  EXPECT_THAT(HelpBlock(Find({"pricing-policy", "update"})), Not(HasSubstr("[required]")));
}

TEST_F(BillingV1Test, UpdateLabelFlagsResetTheLabels) {
  Command& update = Find({"pricing-policy", "update"});
  for (const char* flag : {"labels", "labels-add", "labels-remove"}) {
    EXPECT_EQ(FlagAnnotation(update, flag, kFieldMask), std::vector<std::string>{"metadata.labels"})
        << flag;
  }
  EXPECT_EQ(FlagAnnotation(update, "labels-remove", kForceReset), std::vector<std::string>{"true"});
  EXPECT_THAT(quorix::testing::FlagAnnotations(update, "labels-add"),
              Not(::testing::Contains(::testing::Key(std::string(kForceReset)))));
  EXPECT_EQ(FlagAnnotation(update, "pricing-max-price-v1-max-price", kFieldMask),
            std::vector<std::string>{"spec.pricing.max_price_v1.max_price"});
}

TEST_F(BillingV1Test, ArgumentLimits) {
  for (const auto& [path, limit] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"pricing-policy", "create"}, 1},
           {{"pricing-policy", "get"}, 2},
           {{"pricing-policy", "get-by-name"}, 1},
           {{"pricing-policy", "list"}, 1},
           {{"pricing-policy", "update"}, 2},
           {{"pricing-policy", "delete"}, 2},
           {{"pricing-policy", "edit"}, 1},
           {{"pricing-policy", "operation", "get"}, 1},
           {{"pricing-policy", "operation", "wait"}, 1},
       }) {
    quorix::testing::ExpectAtMostArgs(Find(path), limit);
  }
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"pricing-policy", "edit-by-name"},
        std::vector<std::string>{"pricing-policy", "operation", "list"},
        std::vector<std::string>{"pricing-policy"}}) {
    EXPECT_FALSE(Find(path).ValidateArgs(std::vector<std::string>{"x"})) << path.back();
  }
  EXPECT_EQ(Find({"pricing-policy", "get"}).Use(), "get [id]");
  EXPECT_EQ(Find({"pricing-policy", "update"}).Use(), "update [id]");
  EXPECT_EQ(Find({"pricing-policy", "delete"}).Use(), "delete [id]");
  EXPECT_EQ(Find({"pricing-policy", "get-by-name"}).Use(), "get-by-name");
}

}  // namespace
}  // namespace quorix::cli::generated::billing::v1::commands
