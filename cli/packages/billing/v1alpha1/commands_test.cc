// The billing v1alpha1 commands as the engine builds them from the schema and the recipe:
// the version group with the calculator, one-time-export and spot-price groups, and per
// method command its use line, Short, Example, argument limit, flags in order with kinds,
// defaults and annotations, `input_json_schema` and the old-help block (golden files
// testdata/<group>-<command>.txt; the calculator's 143 estimate flags among them), with the
// rules checked beside the goldens: the estimate's flag order, defaults, exclusion lists,
// deprecation records and enum parsing, the JSON list of estimate-batch, the export's own
// `--format` flag, the series' required enums and timestamps, and the completions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/billing/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::billing::v1alpha1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagAnnotationMap;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Path = std::vector<std::string>;
using List = std::vector<std::string>;

constexpr char kInstance[] = "resource-spec-compute-instance-spec-";
constexpr char kDisk[] = "resource-spec-compute-disk-spec-";

class BillingV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The names `flag` of `path` completes, after checking that it offers no file names.
  std::vector<std::string> Completed(const Path& path, const std::string& flag) {
    Command& cmd = Find(path);
    cmd.Flags();
    const CompletionFunc* complete = cmd.GetFlagCompletionFunc(flag);
    EXPECT_NE(complete, nullptr) << flag;
    if (complete == nullptr) return {};
    const Completions got = (*complete)(cmd, {}, "");
    EXPECT_EQ(got.directive, 4) << flag;  // no file completion
    return got.items;
  }
};

const std::vector<Path>& MethodCommands() {
  static const auto* paths = new std::vector<Path>{
      {"calculator", "estimate"},    {"calculator", "estimate-batch"},
      {"one-time-export", "create"}, {"one-time-export", "get"},
      {"one-time-export", "list"},   {"spot-price", "list"},
      {"spot-price", "list-series"},
  };
  return *paths;
}

TEST_F(BillingV1alpha1Test, TheVersionGroupHoldsThreeGroups) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("calculator", "one-time-export", "spot-price"));
  const std::map<std::string, std::string> shorts = {
      {"calculator", "Calculator service for estimating resource costs."},
      {"one-time-export",
       "Service for managing one-time billing report exports.\n"
       "Enables creation of downloadable archives of billing data for a specified period."},
      {"spot-price", "Spot market prices of GPU compute platforms."},
  };
  for (const auto& [name, text] : shorts) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), text) << name;
    EXPECT_TRUE(group.Aliases().empty()) << name;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << name;
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true") << name;
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "") << name;
  }
  EXPECT_THAT(Names(Find({"calculator"})), ElementsAre("estimate", "estimate-batch"));
  // No update, delete or get-by-name, and so no edits; the spot prices have no operations.
  EXPECT_THAT(Names(Find({"one-time-export"})), ElementsAre("create", "get", "list", "operation"));
  EXPECT_THAT(Names(Find({"one-time-export", "operation"})), ElementsAre("get", "list", "wait"));
  EXPECT_THAT(Names(Find({"spot-price"})), ElementsAre("list", "list-series"));
}

TEST_F(BillingV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const Path& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_BILLING_V1ALPHA1_TESTDATA),
                                        name);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << cmd.CommandPath();
  }
}

TEST_F(BillingV1alpha1Test, TheExportOperationsMatchTheirGoldenFile) {
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "one-time-export",
                                                 SourceTreePath(QUORIX_BILLING_V1ALPHA1_TESTDATA),
                                                 "one-time-export-edit-and-operations.txt");
}

TEST_F(BillingV1alpha1Test, ShortsAndExamples) {
  const std::map<Path, std::string> shorts = {
      {{"calculator", "estimate"},
       "Estimates prices for a single resource.\n"
       "Returns both hourly and monthly cost estimates for the specified resource "
       "configuration."},
      {{"calculator", "estimate-batch"},
       "Estimates prices for multiple resources.\n"
       "Returns aggregated hourly and monthly cost estimates for all specified resources."},
      {{"one-time-export", "get"},
       "Retrieves details of a specific one-time export.\n"
       "When the export is complete, the response includes a fresh presigned download URL."},
      {{"spot-price", "list"},
       "Lists the current spot prices, one item for each SKU. Authentication is not required."},
  };
  for (const auto& [path, text] : shorts) EXPECT_EQ(Find(path).Short(), text) << path[1];
  EXPECT_EQ(Find({"calculator", "estimate"}).Short().size(), 128u);
  EXPECT_EQ(Find({"one-time-export", "list"}).Example(),
            "**List one-time usage exports**\n"
            "```\n"
            "quorix billing v1alpha1 one-time-export list \\\n"
            "  --parent-id contract-e00***\n"
            "```");
  EXPECT_THAT(std::string(Find({"one-time-export", "get"}).Example()),
              HasSubstr("  --id billingonetimeexport-e00***\n"));
  for (const Path& path : {Path{"calculator", "estimate"}, Path{"spot-price", "list-series"}})
    EXPECT_EQ(Find(path).Example(), "") << path[1];
}

// 143 flags: offer-types, then each kind's flags, the kinds in field-number order.
TEST_F(BillingV1alpha1Test, EstimateFlagsStandInTheirLevelsOrder) {
  const std::vector<std::string> names = FlagNames(Find({"calculator", "estimate"}));
  ASSERT_EQ(names.size(), 143u);
  EXPECT_EQ(names.front(), "offer-types");
  EXPECT_EQ(names[1], "resource-spec-compute-instance-spec-id");
  EXPECT_EQ(names[42], "resource-spec-compute-instance-spec-spot-pricing-policy-id");
  EXPECT_EQ(names[43], "resource-spec-compute-instance-update-spec-id");
  EXPECT_EQ(names[85], "resource-spec-compute-disk-spec-id");
  EXPECT_EQ(names[102], "resource-spec-compute-disk-update-spec-id");
  EXPECT_EQ(names[119], "resource-spec-compute-filesystem-spec-id");
  EXPECT_EQ(names.back(), "resource-spec-compute-filesystem-update-spec-size-gibibytes");
  const std::vector<std::string> disk(names.begin() + 85, names.begin() + 102);
  std::vector<std::string> tails;
  for (const std::string& n : disk) tails.push_back(n.substr(std::string(kDisk).size()));
  EXPECT_THAT(tails,
              ElementsAre("id", "parent-id", "name", "resource-version", "labels",
                          "block-size-bytes", "type", "forbid-deletion", "disk-encryption-type",
                          "size-bytes", "size-kibibytes", "size-mebibytes", "size-gibibytes",
                          "source-image-id", "source-image-family-image-family",
                          "source-image-family-parent-id", "source-snapshot-id"));
  // Nothing is required, and no flag has a shorthand.
  Command& estimate = Find({"calculator", "estimate"});
  estimate.Flags().VisitAll([&](const flags::Flag& f) {
    EXPECT_EQ(f.Shorthand(), '\0') << f.Name();
    EXPECT_EQ(f.Annotation(kRequiredFlag), nullptr) << f.Name();
  });
}

TEST_F(BillingV1alpha1Test, EstimateFlagKindsAndDefaults) {
  Command& estimate = Find({"calculator", "estimate"});
  const struct {
    std::string flag;
    std::string type;
    std::string default_text;
  } cases[] = {
      {"offer-types", "enumSlice", ""},
      {std::string(kInstance) + "reservation-policy-policy", "enum", "auto"},
      {std::string(kInstance) + "recovery-policy", "enum", "recover"},
      {std::string(kInstance) + "preemptible-priority", "int32", "0"},
      {std::string(kInstance) + "reservation-policy-reservation-ids", "stringSlice", "[]"},
      {std::string(kInstance) + "on-demand", "bool", "false"},
      {std::string(kInstance) + "secondary-disks", "string", ""},
      {std::string(kDisk) + "type", "enum", "unspecified"},
      {std::string(kDisk) + "disk-encryption-type", "enum", "disk_encryption_unspecified"},
  };
  for (const auto& c : cases) {
    const flags::Flag* f = estimate.Flags().Lookup(c.flag);
    ASSERT_NE(f, nullptr) << c.flag;
    EXPECT_EQ(f->value().Type(), c.type) << c.flag;
    EXPECT_EQ(f->DefValue(), c.default_text) << c.flag;
  }
  EXPECT_EQ(FlagAnnotation(estimate,
                           "resource-spec-compute-instance-update-spec-boot-disk-managed-disk-"
                           "disk-encryption-type",
                           kFieldMask),
            List{"resource_spec.compute_instance_update_spec.spec.boot_disk.managed_disk.spec."
                 "disk_encryption.type"});
  EXPECT_EQ(FlagAnnotation(estimate, "offer-types", kFieldMask), List{"offer_types"});
  for (const char* list : {"filesystems", "network-interfaces", "secondary-disks"}) {
    EXPECT_EQ(FlagAnnotation(estimate, std::string(kInstance) + list, kJsonList), List{"true"});
    const List schema = FlagAnnotation(estimate, std::string(kInstance) + list, kJsonSchema);
    ASSERT_EQ(schema.size(), 1u);
    EXPECT_THAT(schema[0], StartsWith("{\n  \"is_list\": true,\n  \"type\": \"structure\",\n"));
  }
  for (const char* kind : {"compute-instance-spec-", "compute-instance-update-spec-"}) {
    EXPECT_EQ(
        FlagAnnotation(estimate, "resource-spec-" + std::string(kind) + "preemptible-priority",
                       kDeprecationDetails),
        List{R"({"effectiveAt":"2026-05-11","description":"it is deprecated and doesn't )"
             R"(affect preemption behavior anymore."})"});
  }
}

TEST_F(BillingV1alpha1Test, EstimateFlagsListTheFlagsTheyExclude) {
  Command& estimate = Find({"calculator", "estimate"});
  const List others_of_disk = {
      "resource-spec-compute-disk-update-spec-... flags group",
      "resource-spec-compute-filesystem-spec-... flags group",
      "resource-spec-compute-filesystem-update-spec-... flags group",
      "resource-spec-compute-instance-spec-... flags group",
      "resource-spec-compute-instance-update-spec-... flags group",
  };
  const List others_of_instance = {
      "resource-spec-compute-disk-spec-... flags group",
      "resource-spec-compute-disk-update-spec-... flags group",
      "resource-spec-compute-filesystem-spec-... flags group",
      "resource-spec-compute-filesystem-update-spec-... flags group",
      "resource-spec-compute-instance-update-spec-... flags group",
  };
  auto with = [](List base, const List& more) {
    base.insert(base.end(), more.begin(), more.end());
    std::sort(base.begin(), base.end());
    return base;
  };
  const std::string managed = std::string(kInstance) + "boot-disk-managed-disk-";
  const std::map<std::string, List> lists = {
      {std::string(kDisk) + "id", others_of_disk},
      {std::string(kDisk) + "source-image-id",
       with(others_of_disk, {std::string(kDisk) + "source-image-family-image-family",
                             std::string(kDisk) + "source-image-family-parent-id",
                             std::string(kDisk) + "source-snapshot-id"})},
      {std::string(kInstance) + "on-demand",
       with(others_of_instance, {std::string(kInstance) + "follows-spot-price",
                                 std::string(kInstance) + "spot-pricing-policy-id"})},
      {std::string(kInstance) + "boot-disk-existing-disk-id",
       with(others_of_instance, {managed + "... flags group"})},
      {managed + "size-bytes",
       with(others_of_instance,
            {std::string(kInstance) + "boot-disk-existing-disk-id", managed + "size-gibibytes",
             managed + "size-kibibytes", managed + "size-mebibytes"})},
      // The one-member oneofs of the local disks and the resources add nothing.
      {std::string(kInstance) + "resources-preset", others_of_instance},
      {std::string(kInstance) + "local-disks-passthrough-group-requested", others_of_instance},
  };
  for (const auto& [flag, list] : lists)
    EXPECT_EQ(FlagAnnotation(estimate, flag, kMutuallyExclusiveFlag), list) << flag;
  EXPECT_FALSE(
      FlagAnnotations(estimate, "offer-types").contains(std::string(kMutuallyExclusiveFlag)));
  int annotated = 0;
  for (const std::string& flag : FlagNames(estimate))
    annotated += FlagAnnotations(estimate, flag).contains(std::string(kMutuallyExclusiveFlag));
  EXPECT_EQ(annotated, 142);
}

// Values are matched trimmed and in any case; an enum list keeps every value in order
// across repeated uses.
TEST_F(BillingV1alpha1Test, EnumFlagsParseTheirNames) {
  const struct {
    Path path;
    std::string flag;
    std::vector<std::string> values;
    std::string held;  // empty: the last value is refused
  } cases[] = {
      {{"calculator", "estimate"}, std::string(kDisk) + "type", {"NETWORK_SSD"}, "network_ssd"},
      {{"calculator", "estimate"}, std::string(kDisk) + "type", {" network_ssd "}, "network_ssd"},
      {{"calculator", "estimate"}, std::string(kDisk) + "type", {"network-ssd"}, ""},
      {{"calculator", "estimate"},
       "offer-types",
       {"offer_type_contract_price,OFFER_TYPE_UNSPECIFIED", " offer_type_contract_price"},
       "offer_type_contract_price,offer_type_unspecified,offer_type_contract_price"},
      {{"calculator", "estimate-batch"}, "offer-types", {"offer_type_contract"}, ""},
      {{"one-time-export", "create"},
       "format",
       {"EXPORT_FORMAT_CONSUMPTION_BREAKDOWN_PDF"},
       "export_format_consumption_breakdown_pdf"},
      // A required enum offers no value 0.
      {{"one-time-export", "create"}, "format", {"export_format_unspecified"}, ""},
      {{"spot-price", "list-series"},
       "aggregation-granularity",
       {"GRANULARITY_HOUR_1"},
       "granularity_hour_1"},
      {{"spot-price", "list-series"}, "aggregation-granularity", {"granularity_unspecified"}, ""},
  };
  for (const auto& c : cases) {
    SetUp();  // fresh flags for every case
    Command& cmd = Find(c.path);
    Status set = Ok();
    for (const std::string& v : c.values) set = cmd.Flags().Set(c.flag, v);
    if (c.held.empty()) {
      ASSERT_FALSE(set) << c.flag << " " << c.values.back();
      EXPECT_THAT(set.error().Message(),
                  HasSubstr("unexpected flag value \"" + c.values.back() + "\". Possible values: "))
          << c.flag;
      continue;
    }
    ASSERT_TRUE(set) << c.flag << ": " << set.error().Message();
    EXPECT_EQ(cmd.Flags().Lookup(c.flag)->value().String(), c.held) << c.flag;
  }
}

TEST_F(BillingV1alpha1Test, EnumFlagsCompleteTheirNames) {
  const struct {
    Path path;
    std::string flag;
    std::vector<std::string> names;
  } cases[] = {
      {{"calculator", "estimate"},
       "resource-spec-compute-filesystem-spec-type",
       {"unspecified", "network_ssd", "network_hdd", "weka", "vast"}},
      {{"calculator", "estimate"},
       std::string(kInstance) + "recovery-policy",
       {"recover", "fail", "always"}},
      {{"calculator", "estimate-batch"},
       "offer-types",
       {"offer_type_unspecified", "offer_type_contract_price"}},
      {{"one-time-export", "create"},
       "format",
       {"export_format_focus_1_2_csv", "export_format_consumption_breakdown_pdf"}},
      {{"spot-price", "list-series"},
       "aggregation-method",
       {"method_first_price", "method_last_price", "method_avg_price"}},
      {{"spot-price", "list-series"},
       "aggregation-granularity",
       {"granularity_minute_15", "granularity_hour_1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Completed(c.path, c.flag), c.names) << c.flag;
}

TEST_F(BillingV1alpha1Test, EstimateBatchTakesItsResourcesAsAJsonList) {
  Command& batch = Find({"calculator", "estimate-batch"});
  EXPECT_THAT(FlagNames(batch), ElementsAre("offer-types", "resource-specs"));
  const FlagAnnotationMap specs = FlagAnnotations(batch, "resource-specs");
  EXPECT_EQ(specs.at(std::string(kFieldMask)), List{"resource_specs"});
  EXPECT_EQ(specs.at(std::string(kJsonList)), List{"true"});
  EXPECT_EQ(specs.at(std::string(kRequiredFlag)), List{"true"});
  const nlohmann::json element = nlohmann::json::parse(specs.at(std::string(kJsonSchema)).at(0));
  // The element's own keys only, in this order.
  EXPECT_THAT(specs.at(std::string(kJsonSchema)).at(0),
              StartsWith("{\n  \"is_list\": true,\n  \"type\": \"structure\",\n  \"children\": {"));
  EXPECT_EQ(element.size(), 3u);
  EXPECT_EQ(element["children"]["compute_disk_spec"]["oneofs"],
            nlohmann::json::parse(R"(["compute_instance_spec","compute_instance_update_spec",)"
                                  R"("compute_disk_update_spec","compute_filesystem_spec",)"
                                  R"("compute_filesystem_update_spec"])"));
  EXPECT_EQ(batch.Flags().Lookup("resource-specs")->Usage(),
            "List of resource specifications for cost estimation.\n"
            "Each resource will be priced individually and then aggregated into total costs.");

  batch.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(batch.Annotation(kInputJsonSchema).value_or("{}")));
  const nlohmann::json& offer_types = schema["children"]["offer_types"];
  EXPECT_EQ(offer_types["is_list"], true);
  EXPECT_EQ(offer_types["type"], "enum");
  EXPECT_EQ(offer_types["enum_values"][1]["name"], "\"OFFER_TYPE_CONTRACT_PRICE\"");
  EXPECT_EQ(offer_types["enum_values"][1]["comments"],
            nlohmann::json::parse(R"(["Contract price is a special price for SKU."])"));
  EXPECT_EQ(schema["children"]["resource_specs"]["tags"],
            nlohmann::json::parse(R"(["[required]"])"));

  // The list's heading carries its element's comment; offer-types stands in a block of its
  // own, typed as an enum.
  const std::string block = HelpBlock(batch);
  EXPECT_THAT(block, StartsWith("  ResourceSpecs [required]:                          Resource "
                                "specification for cost estimation.\n"));
  EXPECT_THAT(block, HasSubstr("    --resource-specs <value> (json array) [required] List of "
                               "resource specifications for cost estimation.\n"));
  EXPECT_THAT(block, HasSubstr("\n  --offer-types <value> (string) Type of offers to be applied "
                               "to the cost estimate.\n"
                               "                                 A value must be one of: \n"
                               "                                  * offer_type_unspecified\n"));
}

TEST_F(BillingV1alpha1Test, TheEstimateHelpOpensWithTheResourceSpecLevel) {
  Command& estimate = Find({"calculator", "estimate"});
  const std::string block = HelpBlock(estimate);
  EXPECT_THAT(block, StartsWith("  ResourceSpec [required]:"));
  EXPECT_THAT(block, HasSubstr("\n    ResourceSpec one of:\n      ComputeInstanceSpec:\n"));
  EXPECT_THAT(block, HasSubstr("\n    or:\n      ComputeFilesystemUpdateSpec:\n"));
  EXPECT_THAT(block, HasSubstr("--resource-spec-compute-instance-spec-preemptible-priority "
                               "<value> (int32) [deprecated: supported until 2026-05-11]"));
  EXPECT_THAT(block.substr(block.rfind("\n  --")), StartsWith("\n  --offer-types "));
  estimate.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(estimate.Annotation(kInputJsonSchema).value_or("{}")));
  const nlohmann::json& spec = schema["children"]["resource_spec"];
  EXPECT_EQ(spec["tags"], nlohmann::json::parse(R"(["[required]"])"));
  EXPECT_EQ(spec["comments"],
            nlohmann::json::parse(R"(["Resource specification for cost estimation.",)"
                                  R"("Must contain exactly one resource type."])"));
  EXPECT_THAT(spec["children"]["compute_instance_spec"]["children"]["spec"]["children"]
                  ["preemptible"]["children"]["priority"]["tags"],
              ::testing::Contains("[deprecated: supported until 2026-05-11]"));
}

TEST_F(BillingV1alpha1Test, TheExportsFormatFlagIsItsOwn) {
  Command& create = Find({"one-time-export", "create"});
  EXPECT_THAT(FlagNames(create),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "format", "start-period", "end-period"));
  const std::map<std::string, std::string> masks = {{"parent-id", "metadata.parent_id"},
                                                    {"format", "spec.format"},
                                                    {"start-period", "spec.start_period"},
                                                    {"end-period", "spec.end_period"}};
  for (const auto& [flag, mask] : masks) {
    EXPECT_EQ(FlagAnnotation(create, flag, kFieldMask), List{mask}) << flag;
    EXPECT_EQ(FlagAnnotation(create, flag, kRequiredFlag), List{"true"}) << flag;
  }
  EXPECT_EQ(create.Flags().Lookup("format")->value().Type(), "enum");
  EXPECT_EQ(create.Flags().Lookup("format")->Usage(), "Format of the exported billing reports.");
  EXPECT_THAT(FlagNames(Find({"one-time-export", "get"})), ElementsAre("id"));
  EXPECT_EQ(Find({"one-time-export", "get"}).Flags().Lookup("id")->Usage(),
            "Unique identifier of the one-time export.");
  EXPECT_THAT(FlagNames(Find({"one-time-export", "list"})),
              ElementsAre("interactive", "all", "parent-id", "page-size", "page-token"));
}

TEST_F(BillingV1alpha1Test, SeriesFlagsTakeTimestampsAndLists) {
  Command& series = Find({"spot-price", "list-series"});
  EXPECT_THAT(FlagNames(series),
              ElementsAre("interactive", "all", "page-size", "page-token",
                          "aggregation-granularity", "aggregation-method", "filters-sku-ids",
                          "filters-start-time", "filters-end-time"));
  const struct {
    std::string value;
    bool accepted;
  } times[] = {
      {"2026-12-01T10:00:00Z", true},
      {"2026-12-01T10:00:00.123456789+02:00", true},
      {"2026-12-01", false},
      {"yesterday", false},
  };
  for (const auto& t : times) {
    EXPECT_EQ(static_cast<bool>(series.Flags().Set("filters-start-time", t.value)), t.accepted)
        << t.value;
  }
  ASSERT_TRUE(series.Flags().Set("filters-sku-ids", "sku-1,sku-2"));
  ASSERT_TRUE(series.Flags().Set("filters-sku-ids", "sku-3"));
  EXPECT_EQ(series.Flags().Lookup("filters-sku-ids")->value().String(), "[sku-1,sku-2,sku-3]");
  EXPECT_THAT(FlagNames(Find({"spot-price", "list"})),
              ElementsAre("interactive", "all", "page-size", "page-token"));
  series.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(series.Annotation(kInputJsonSchema).value_or("{}")));
  const nlohmann::json& filters = schema["children"]["filters"]["children"];
  EXPECT_EQ(filters["start_time"]["type"], "timestamp");
  EXPECT_EQ(filters["start_time"]["tags"],
            nlohmann::json::parse(R"(["[required]","[google.protobuf.Timestamp]"])"));
  EXPECT_EQ(filters["sku_ids"]["is_list"], true);
  EXPECT_EQ(schema["children"]["aggregation"]["children"]["method"]["enum_values"].size(), 4u);
}

TEST_F(BillingV1alpha1Test, ArgumentLimits) {
  for (const auto& [path, limit] : std::vector<std::pair<Path, int>>{
           {{"calculator", "estimate"}, 1},
           {{"calculator", "estimate-batch"}, 1},
           {{"one-time-export", "create"}, 1},
           {{"one-time-export", "get"}, 2},
           {{"one-time-export", "list"}, 1},
           {{"one-time-export", "operation", "get"}, 1},
           {{"spot-price", "list"}, 1},
           {{"spot-price", "list-series"}, 1},
       }) {
    quorix::testing::ExpectAtMostArgs(Find(path), limit);
  }
  for (const Path& path : {Path{"calculator"}, Path{"one-time-export"}, Path{"spot-price"},
                           Path{"one-time-export", "operation", "list"}}) {
    EXPECT_FALSE(Find(path).ValidateArgs(std::vector<std::string>{"x"})) << path.back();
  }
  EXPECT_EQ(Find({"one-time-export", "get"}).Use(), "get [id]");
}

}  // namespace
}  // namespace quorix::cli::generated::billing::v1alpha1::commands
