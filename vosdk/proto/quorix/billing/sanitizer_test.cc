// What the log sanitizer does to the billing messages: the packed resource
// specifications of the v1 calculator are decoded, sanitised by their own type's rules
// and packed again; the compute requests inside the v1alpha1 calculator's specifications
// have their start-up data hidden; the download link of a one-time export is hidden.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::IsEmpty;

TEST(BillingSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.billing.v1", &count),
            (std::set<std::string>{"ResourceSpec", "EstimateBatchRequest"}));
  EXPECT_EQ(count, 27);
  EXPECT_EQ(SanitizedMessages("quorix.billing.v1alpha1", &count),
            (std::set<std::string>{"ResourceSpec", "EstimateRequest", "EstimateBatchRequest",
                                   "OneTimeExportStatus", "OneTimeExport",
                                   "ListOneTimeExportsResponse"}));
  EXPECT_EQ(count, 28);
}

class BillingSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(BillingSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string V1Type(const char* name) { return std::string("quorix.billing.v1.") + name; }
std::string A1Type(const char* name) { return std::string("quorix.billing.v1alpha1.") + name; }

constexpr char kEmpty[] = R"(spec { type_url: "type.googleapis.com/google.protobuf.Empty" })";

INSTANTIATE_TEST_SUITE_P(
    V1, BillingSanitizeTable,
    ::testing::Values(
        SanitizeCase{"WithoutSpecUnchanged", V1Type("ResourceSpec"), "", ""},
        SanitizeCase{"SensitiveSpecHidden", V1Type("ResourceSpec"),
                     R"(spec { [type.googleapis.com/quorix.compute.v1.CreateInstanceRequest] {
                          spec { cloud_init_user_data: "#cloud-config" hostname: "h" } } })",
                     R"(spec { [type.googleapis.com/quorix.compute.v1.CreateInstanceRequest] {
                          spec { cloud_init_user_data: "**HIDDEN**" hostname: "h" } } })"},
        SanitizeCase{"EmptyTypeUrl", V1Type("ResourceSpec"), R"(spec { value: "\010\001" })",
                     kEmpty},
        SanitizeCase{"UnregisteredType", V1Type("ResourceSpec"),
                     R"(spec { type_url: "type.googleapis.com/no.such.Spec" value: "\010\001" })",
                     kEmpty},
        SanitizeCase{"UndecodableBytes", V1Type("ResourceSpec"),
                     R"(spec { type_url: "type.googleapis.com/quorix.compute.v1.CreateDiskRequest"
                               value: "\377" })",
                     kEmpty},
        // A type without a sanitizer is encoded again under the standard prefix, without
        // the fields its type does not declare (number 99 here).
        SanitizeCase{"ReencodedWithoutUndeclaredFields", V1Type("ResourceSpec"),
                     R"(spec { type_url: "example.com/quorix.compute.v1.DeleteDiskRequest"
                               value: "\n\001d\230\006\001" })",
                     R"(spec { type_url: "type.googleapis.com/quorix.compute.v1.DeleteDiskRequest"
                               value: "\n\001d" })"},
        SanitizeCase{
            "BatchEachByItsOwnType", V1Type("EstimateBatchRequest"),
            R"(resource_specs { spec { [type.googleapis.com/quorix.compute.v1.CreateInstanceRequest] {
                          spec { cloud_init_user_data: "x" } } } }
                        resource_specs { spec { type_url: "type.googleapis.com/no.such.Spec" } }
                        resource_specs { }
                        resource_specs { spec { [type.googleapis.com/quorix.compute.v1.CreateDiskRequest] {
                          metadata { name: "d" } } } }
                        offer_types: OFFER_TYPE_CONTRACT_PRICE currency: "USD"
                        filter_aggregation_unit { filter_aggregation_unit_values: FILTER_AGGREGATION_UNIT_HOUR })",
            R"(resource_specs { spec { [type.googleapis.com/quorix.compute.v1.CreateInstanceRequest] {
                          spec { cloud_init_user_data: "**HIDDEN**" } } } }
                        resource_specs { spec { type_url: "type.googleapis.com/google.protobuf.Empty" } }
                        resource_specs { }
                        resource_specs { spec { [type.googleapis.com/quorix.compute.v1.CreateDiskRequest] {
                          metadata { name: "d" } } } }
                        offer_types: OFFER_TYPE_CONTRACT_PRICE currency: "USD"
                        filter_aggregation_unit { filter_aggregation_unit_values: FILTER_AGGREGATION_UNIT_HOUR })"},
        SanitizeCase{"ResponseUnchanged", V1Type("EstimateBatchResponse"),
                     R"(resource_costs { general { total { cost: "1.5" } } } currency: "USD")",
                     R"(resource_costs { general { total { cost: "1.5" } } } currency: "USD")"}));

INSTANTIATE_TEST_SUITE_P(
    V1Alpha1, BillingSanitizeTable,
    ::testing::Values(
        SanitizeCase{"InstanceCreate", A1Type("ResourceSpec"),
                     R"(compute_instance_spec { metadata { parent_id: "" }
                          spec { cloud_init_user_data: "data" } })",
                     R"(compute_instance_spec { metadata { parent_id: "" }
                          spec { cloud_init_user_data: "**HIDDEN**" } })"},
        SanitizeCase{"InstanceUpdateEmptyUserData", A1Type("ResourceSpec"),
                     R"(compute_instance_update_spec { spec { hostname: "h" } })",
                     R"(compute_instance_update_spec { spec { hostname: "h"
                          cloud_init_user_data: "**HIDDEN**" } })"},
        SanitizeCase{"InstanceWithoutSpecGainsNone", A1Type("ResourceSpec"),
                     R"(compute_instance_spec { metadata { name: "vm" } })",
                     R"(compute_instance_spec { metadata { name: "vm" } })"},
        SanitizeCase{"DiskUnchanged", A1Type("ResourceSpec"),
                     R"(compute_disk_spec { spec { size_gibibytes: 10 type: NETWORK_SSD } })",
                     R"(compute_disk_spec { spec { size_gibibytes: 10 type: NETWORK_SSD } })"},
        SanitizeCase{"NothingSetUnchanged", A1Type("ResourceSpec"), "", ""},
        SanitizeCase{
            "EstimateRequest", A1Type("EstimateRequest"),
            R"(resource_spec { compute_instance_spec { spec { cloud_init_user_data: "d" } } }
                        offer_types: OFFER_TYPE_CONTRACT_PRICE)",
            R"(resource_spec { compute_instance_spec { spec { cloud_init_user_data: "**HIDDEN**" } } }
                        offer_types: OFFER_TYPE_CONTRACT_PRICE)"},
        SanitizeCase{
            "EstimateBatchThreeKinds", A1Type("EstimateBatchRequest"),
            R"(resource_specs { compute_instance_spec { spec { cloud_init_user_data: "d" } } }
                        resource_specs { compute_instance_update_spec { spec { } } }
                        resource_specs { compute_disk_spec { metadata { name: "disk" } } })",
            R"(resource_specs { compute_instance_spec { spec { cloud_init_user_data: "**HIDDEN**" } } }
                        resource_specs { compute_instance_update_spec { spec { cloud_init_user_data: "**HIDDEN**" } } }
                        resource_specs { compute_disk_spec { metadata { name: "disk" } } })"},
        SanitizeCase{"ExportStatusEmptyLinkHidden", A1Type("OneTimeExportStatus"),
                     R"(state: ONE_TIME_EXPORT_STATE_SUCCESS expires_at { seconds: 5 })",
                     R"(state: ONE_TIME_EXPORT_STATE_SUCCESS expires_at { seconds: 5 }
                        download_url: "**HIDDEN**")"},
        SanitizeCase{"Export", A1Type("OneTimeExport"),
                     R"(metadata { id: "billingonetimeexport-e00a" }
                        spec { format: EXPORT_FORMAT_FOCUS_1_2_CSV start_period: "2025-01" end_period: "2025-02" }
                        status { download_url: "https://example.com/signed?sig=abc"
                                 state_details { error { code: "E" } } })",
                     R"(metadata { id: "billingonetimeexport-e00a" }
                        spec { format: EXPORT_FORMAT_FOCUS_1_2_CSV start_period: "2025-01" end_period: "2025-02" }
                        status { download_url: "**HIDDEN**" state_details { error { code: "E" } } })"},
        SanitizeCase{"ExportWithoutStatusUnchanged", A1Type("OneTimeExport"),
                     R"(metadata { id: "e" })", R"(metadata { id: "e" })"},
        SanitizeCase{
            "ExportPage", A1Type("ListOneTimeExportsResponse"),
            R"(items { status { download_url: "u" } } items { metadata { id: "e2" } }
                        next_page_token: "t")",
            R"(items { status { download_url: "**HIDDEN**" } } items { metadata { id: "e2" } }
                        next_page_token: "t")"},
        SanitizeCase{"SpotPricesUnchanged", A1Type("ListSpotPricesResponse"),
                     R"(items { sku_id: "sku-e00a" price { value: "1.2" } })",
                     R"(items { sku_id: "sku-e00a" price { value: "1.2" } })"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
