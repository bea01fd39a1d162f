// The billing schema as the registry holds it after start-up: pricing policies and the
// cost calculator of quorix.billing.v1; the cost calculator, one-time exports and spot
// prices of quorix.billing.v1alpha1 with the package's 45 content-free files; and the
// content-free quorix/billing/annotations.proto.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "quorix/billing/v1alpha1/billing_report_exporter.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";
constexpr char kOperation[] = "quorix/common/v1/operation.proto";
constexpr char kTimestamp[] = "google/protobuf/timestamp.proto";

TEST(BillingSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.billing.v1"),
            (Census{.files = 5, .messages = 27, .enums = 5, .services = 2, .methods = 7}));
  EXPECT_EQ(CensusOfPackage("quorix.billing.v1alpha1"), (Census{.files = 53,
                                                                .content_free_files = 45,
                                                                .messages = 28,
                                                                .enums = 5,
                                                                .services = 3,
                                                                .methods = 7}));
  EXPECT_EQ(CensusOfPackage("quorix.billing"), (Census{.files = 1, .content_free_files = 1}));
}

class BillingFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BillingFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    V1, BillingFileTest,
    ::testing::Values(FileCase{"quorix/billing/v1/pricing_policy.proto",
                               {kValidate, kAnnotations, kMetadata},
                               {"PricingPolicy", "PricingPolicySpec", "ComputeInstanceSpec",
                                "ComputeInstanceSpecV1", "PricingMethod", "MaxPriceV1",
                                "PricingPolicyStatus"},
                               {},
                               {.files = 1, .messages = 7, .enums = 2}},
                      FileCase{"quorix/billing/v1/pricing_policy_service.proto",
                               {kValidate, kAnnotations, "quorix/billing/v1/pricing_policy.proto",
                                kMetadata, kOperation},
                               {"CreatePricingPolicyRequest", "GetPricingPolicyRequest",
                                "ListPricingPoliciesRequest", "ListPricingPoliciesResponse",
                                "UpdatePricingPolicyRequest", "DeletePricingPolicyRequest"},
                               {},
                               {.files = 1, .messages = 6, .services = 1, .methods = 6}},
                      FileCase{"quorix/billing/v1/calculator.proto",
                               {"google/protobuf/any.proto", kMetadata},
                               {"ResourceSpec", "GeneralTotalCost", "RangeTotalCost",
                                "ResourceCost", "GeneralResourceCost", "FixedInstanceResourceCost",
                                "AutoscaleResourceCost", "CostBreakdown", "SkuCost", "TotalCost",
                                "FilterAggregationUnit", "AggregationUnit"},
                               {},
                               {.files = 1, .messages = 12, .enums = 2}},
                      FileCase{"quorix/billing/v1/calculator_service.proto",
                               {kValidate, kAnnotations, "quorix/billing/v1/calculator.proto",
                                "quorix/billing/v1/offer_type.proto"},
                               {"EstimateBatchRequest", "EstimateBatchResponse"},
                               {},
                               {.files = 1, .messages = 2, .services = 1, .methods = 1}},
                      FileCase{"quorix/billing/v1/offer_type.proto",
                               {},
                               {},
                               {"OfferType"},
                               {.files = 1, .enums = 1}}));

INSTANTIATE_TEST_SUITE_P(
    V1Alpha1, BillingFileTest,
    ::testing::Values(
        FileCase{
            "quorix/billing/v1alpha1/calculator.proto",
            {"quorix/compute/v1/disk_service.proto", "quorix/compute/v1/filesystem_service.proto",
             "quorix/compute/v1/instance_service.proto"},
            {"ResourceSpec", "ResourceGroupCost", "GeneralTotalCost", "GeneralResourceCost",
             "CostBreakdown"},
            {},
            {.files = 1, .messages = 5}},
        FileCase{"quorix/billing/v1alpha1/calculator_service.proto",
                 {kValidate, kAnnotations, "quorix/billing/v1alpha1/calculator.proto",
                  "quorix/billing/v1alpha1/offer_type.proto"},
                 {"EstimateRequest", "EstimateResponse", "EstimateBatchRequest",
                  "EstimateBatchResponse"},
                 {},
                 {.files = 1, .messages = 4, .services = 1, .methods = 2}},
        FileCase{"quorix/billing/v1alpha1/offer_type.proto",
                 {},
                 {},
                 {"OfferType"},
                 {.files = 1, .enums = 1}},
        FileCase{"quorix/billing/v1alpha1/billing_report_exporter.proto",
                 {},
                 {},
                 {"ExportFormat"},
                 {.files = 1, .enums = 1}},
        FileCase{"quorix/billing/v1alpha1/one_time_export.proto",
                 {kValidate, kTimestamp, kAnnotations,
                  "quorix/billing/v1alpha1/billing_report_exporter.proto",
                  "quorix/common/v1/error.proto", kMetadata},
                 {"OneTimeExport", "OneTimeExportSpec", "OneTimeExportStatus",
                  "OneTimeExportStateDetails"},
                 {"OneTimeExportState"},
                 {.files = 1, .messages = 4, .enums = 1}},
        FileCase{"quorix/billing/v1alpha1/one_time_export_service.proto",
                 {kValidate, kAnnotations, "quorix/billing/v1alpha1/one_time_export.proto",
                  kMetadata, kOperation},
                 {"CreateOneTimeExportRequest", "GetOneTimeExportRequest",
                  "ListOneTimeExportsRequest", "ListOneTimeExportsResponse"},
                 {},
                 {.files = 1, .messages = 4, .services = 1, .methods = 3}},
        FileCase{"quorix/billing/v1alpha1/spot_price.proto",
                 {kTimestamp, kAnnotations},
                 {"SpotPrice", "SpotPriceComputeInstance", "SpotPriceValue", "SpotPriceSeries",
                  "SpotPricePoint"},
                 {},
                 {.files = 1, .messages = 5}},
        FileCase{"quorix/billing/v1alpha1/spot_price_service.proto",
                 {kValidate, kTimestamp, kAnnotations, "quorix/billing/v1alpha1/spot_price.proto"},
                 {"ListSpotPricesRequest", "ListSpotPricesResponse", "ListSpotPriceSeriesRequest",
                  "ListSpotPriceSeriesResponse"},
                 {},
                 {.files = 1, .messages = 6, .enums = 2, .services = 1, .methods = 2}}));

class BillingServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(BillingServiceTest, LabelAndMethodsInOrder) { ExpectService(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Billing, BillingServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.billing.v1.PricingPolicyService",
                    "pricing-policies.billing-cpl",
                    {"Create(CreatePricingPolicyRequest) quorix.common.v1.Operation",
                     "Get(GetPricingPolicyRequest) PricingPolicy",
                     "GetByName(quorix.common.v1.GetByNameRequest) PricingPolicy",
                     "List(ListPricingPoliciesRequest) ListPricingPoliciesResponse",
                     "Update(UpdatePricingPolicyRequest) quorix.common.v1.Operation",
                     "Delete(DeletePricingPolicyRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.billing.v1.CalculatorService",
                    "api.calculator.billing-data-plane",
                    {"EstimateBatch(EstimateBatchRequest) EstimateBatchResponse"}},
        ServiceCase{"quorix.billing.v1alpha1.CalculatorService",
                    "api.calculator.billing-data-plane",
                    {"Estimate(EstimateRequest) EstimateResponse",
                     "EstimateBatch(EstimateBatchRequest) EstimateBatchResponse"}},
        ServiceCase{"quorix.billing.v1alpha1.OneTimeExportService",
                    "api.billing-report-exporter.billing-data-plane",
                    {"Create(CreateOneTimeExportRequest) quorix.common.v1.Operation",
                     "Get(GetOneTimeExportRequest) OneTimeExport",
                     "List(ListOneTimeExportsRequest) ListOneTimeExportsResponse"}},
        ServiceCase{"quorix.billing.v1alpha1.SpotPriceService",
                    "pricing-policies.billing-cpl",
                    {"List(ListSpotPricesRequest) ListSpotPricesResponse",
                     "ListSeries(ListSpotPriceSeriesRequest) ListSpotPriceSeriesResponse"},
                    {"ListSeries"}}));

TEST(BillingSchemaTest, NumberingAndOneofs) {
  const std::string v1 = "quorix.billing.v1.";
  const std::string a1 = "quorix.billing.v1alpha1.";
  EXPECT_THAT(FieldNumbers(v1 + "ResourceCost"), ElementsAre(1, 2, 4, 20, 21, 22));
  EXPECT_THAT(OneofMembers(v1 + "ResourceCost.cost_type"),
              ElementsAre("general", "fixed_instance", "autoscale"));
  EXPECT_THAT(OneofMembers(v1 + "TotalCost.cost_type"), ElementsAre("general", "range"));
  EXPECT_THAT(FieldNumbers(v1 + "SkuCost"), ElementsAre(1, 20, 21, 30, 31));
  EXPECT_THAT(FieldNumbers(v1 + "EstimateBatchRequest"), ElementsAre(1, 10, 11, 20));
  EXPECT_THAT(OneofMembers(v1 + "ComputeInstanceSpec.versions"), ElementsAre("v1"));
  EXPECT_THAT(OneofMembers(v1 + "PricingMethod.versions"), ElementsAre("max_price_v1"));
  // Repeated enums are packed in proto3.
  EXPECT_TRUE(Pool().FindFieldByName(v1 + "EstimateBatchRequest.offer_types")->is_packed());
  EXPECT_TRUE(Pool()
                  .FindFieldByName(v1 + "FilterAggregationUnit.filter_aggregation_unit_values")
                  ->is_packed());
  EXPECT_THAT(FieldNumbers(a1 + "ResourceSpec"), ElementsAre(100, 101, 102, 103, 104, 105));
  EXPECT_THAT(OneofMembers(a1 + "ResourceSpec.resource_spec"),
              ElementsAre("compute_instance_spec", "compute_instance_update_spec",
                          "compute_disk_spec", "compute_disk_update_spec",
                          "compute_filesystem_spec", "compute_filesystem_update_spec"));
  EXPECT_THAT(FieldNumbers(a1 + "CostBreakdown"), ElementsAre(2, 3));
  EXPECT_THAT(FieldNumbers(a1 + "ResourceGroupCost"), ElementsAre(10));
  EXPECT_THAT(FieldNumbers(a1 + "EstimateResponse"), ElementsAre(10, 20));
  EXPECT_THAT(FieldNumbers(a1 + "ListSpotPricesRequest"), ElementsAre(2, 3));
  EXPECT_THAT(FieldNumbers(a1 + "ListSpotPriceSeriesRequest"), ElementsAre(2, 3, 4, 5));
  EXPECT_THAT(ReservedNumbers(a1 + "ListSpotPriceSeriesRequest"), IsEmpty());
  EXPECT_EQ(static_cast<int>(quorix::billing::v1alpha1::EXPORT_FORMAT_CONSUMPTION_BREAKDOWN_PDF),
            100);
  EXPECT_EQ(textformat::EnumText(static_cast<quorix::billing::v1alpha1::ExportFormat>(2)), "2");
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class BillingRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(BillingRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

std::string V1(const char* name) { return std::string("quorix.billing.v1.") + name; }
std::string A1(const char* name) { return std::string("quorix.billing.v1alpha1.") + name; }

constexpr char kRequired[] = "[buf.validate.field] { required: true }";

INSTANTIATE_TEST_SUITE_P(
    Billing, BillingRuleTest,
    ::testing::Values(
        RuleCase{
            V1("PricingPolicy.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })"},
        RuleCase{V1("PricingPolicy"), ""},
        RuleCase{V1("PricingPolicySpec.compute_instance_spec"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{V1("ComputeInstanceSpec.versions"), "[buf.validate.oneof] { required: true }"},
        RuleCase{V1("PricingMethod.versions"), "[buf.validate.oneof] { required: true }"},
        RuleCase{V1("MaxPriceV1.max_price"), kRequired},
        RuleCase{V1("PricingPolicyStatus.sku_id"), R"([quorix.vrid] { resource: "sku" })"},
        RuleCase{
            V1("GetPricingPolicyRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.field_behavior]: IDENTIFIER [quorix.vrid] { resource: "pricingpolicy" })"},
        RuleCase{V1("UpdatePricingPolicyRequest.spec"), ""},
        RuleCase{V1("EstimateBatchRequest.resource_specs"), kRequired},
        RuleCase{V1("ResourceSpec.spec"), ""}, RuleCase{A1("ResourceSpec.resource_spec"), ""},
        RuleCase{A1("EstimateRequest.resource_spec"), kRequired},
        RuleCase{A1("EstimateBatchRequest.resource_specs"), kRequired},
        RuleCase{A1("OneTimeExport"), "[quorix.resource_behavior]: UNNAMED"},
        RuleCase{
            A1("OneTimeExport.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "contract" })"},
        RuleCase{A1("OneTimeExportSpec.end_period"), kRequired},
        RuleCase{A1("OneTimeExportStatus.download_url"), "[quorix.sensitive]: true"},
        RuleCase{
            A1("GetOneTimeExportRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.field_behavior]: IDENTIFIER [quorix.vrid] { resource: "billingonetimeexport" })"},
        RuleCase{
            A1("ListOneTimeExportsRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "contract" })"},
        RuleCase{A1("SpotPrice.sku_id"), R"([quorix.vrid] { resource: "sku" })"},
        RuleCase{A1("ListSpotPricesRequest.page_size"),
                 "[buf.validate.field] { int64 { gte: 0 } }"},
        RuleCase{A1("ListSpotPriceSeriesRequest.filters"), kRequired},
        RuleCase{
            A1("ListSpotPriceSeriesRequest.Filters.sku_ids"),
            R"([buf.validate.field] { repeated { max_items: 100 } } [quorix.vrid] { resource: "sku" })"},
        RuleCase{A1("ListSpotPriceSeriesRequest.Filters.start_time"), kRequired},
        RuleCase{A1("ListSpotPriceSeriesRequest.Filters.end_time"), ""},
        RuleCase{A1("ListSpotPriceSeriesRequest.Aggregation.method"), kRequired}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
