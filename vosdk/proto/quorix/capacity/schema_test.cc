// The capacity schema (quorix.capacity.v1) as the registry holds it after start-up:
// capacity allowances, capacity block groups with the resource affinity they share with
// capacity intervals, and resource advice. No field of it is sensitive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "quorix/capacity/v1/capacity_allowance.pb.h"
#include "quorix/capacity/v1/capacity_block_group.pb.h"
#include "quorix/capacity/v1/capacity_interval.pb.h"
#include "quorix/capacity/v1/resource_affinity.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace capacity = quorix::capacity::v1;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using textformat::EnumText;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";
constexpr char kTimestamp[] = "google/protobuf/timestamp.proto";
constexpr char kAffinity[] = "quorix/capacity/v1/resource_affinity.proto";

TEST(CapacitySchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.capacity.v1"),
            (Census{.files = 9, .messages = 38, .enums = 8, .services = 4, .methods = 14}));
}

class CapacityFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(CapacityFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Capacity, CapacityFileTest,
    ::testing::Values(
        FileCase{"quorix/capacity/v1/capacity_allowance.proto",
                 {kValidate, kAnnotations, kMetadata},
                 {"CapacityAllowance", "CapacityAllowanceSpec", "CapacityAllowanceStatus"},
                 {},
                 {.files = 1, .messages = 3, .enums = 2}},
        FileCase{
            "quorix/capacity/v1/capacity_allowance_service.proto",
            {kValidate, kAnnotations, "quorix/capacity/v1/capacity_allowance.proto", kMetadata,
             "quorix/common/v1/operation.proto"},
            {"ListCapacityAllowancesRequest", "ListCapacityAllowancesResponse",
             "ListCapacityAllowancesByCapacityBlockGroupRequest", "GetCapacityAllowanceRequest",
             "GetCapacityAllowanceByParentAndCapacityBlockGroupRequest",
             "CreateCapacityAllowanceRequest", "UpdateCapacityAllowanceRequest",
             "DeleteCapacityAllowanceRequest"},
            {},
            {.files = 1, .messages = 8, .services = 1, .methods = 7}},
        FileCase{"quorix/capacity/v1/resource_affinity.proto",
                 {kValidate},
                 {"ResourceAffinityComputeV1", "ResourceAffinity"},
                 {},
                 {.files = 1, .messages = 2}},
        FileCase{"quorix/capacity/v1/capacity_block_group.proto",
                 {kValidate, kTimestamp, kAnnotations, kAffinity, kMetadata},
                 {"CapacityBlockGroupSpec", "CurrentContinuousInterval", "CapacityBlockGroupStatus",
                  "CapacityBlockGroup"},
                 {},
                 {.files = 1, .messages = 4, .enums = 3}},
        FileCase{
            "quorix/capacity/v1/capacity_block_group_service.proto",
            {kValidate, kAnnotations, "quorix/capacity/v1/capacity_block_group.proto", kAffinity},
            {"GetCapacityBlockGroupRequest", "GetCapacityBlockGroupByResourceAffinityRequest",
             "ListCapacityBlockGroupsRequest", "ListCapacityBlockGroupsResponse",
             "ListCapacityBlockGroupResourcesRequest", "ListCapacityBlockGroupResourcesResponse"},
            {},
            {.files = 1, .messages = 6, .services = 1, .methods = 4}},
        FileCase{"quorix/capacity/v1/capacity_interval.proto",
                 {kValidate, kTimestamp, kAnnotations, kAffinity, kMetadata},
                 {"CapacityIntervalSpec", "CapacityIntervalStatus", "CapacityInterval"},
                 {},
                 {.files = 1, .messages = 3, .enums = 1}},
        FileCase{"quorix/capacity/v1/capacity_interval_service.proto",
                 {kValidate, kAnnotations, "quorix/capacity/v1/capacity_interval.proto"},
                 {"GetCapacityIntervalRequest", "ListCapacityIntervalsRequest",
                  "ListCapacityIntervalsResponse"},
                 {},
                 {.files = 1, .messages = 3, .services = 1, .methods = 2}},
        FileCase{"quorix/capacity/v1/resource_advice.proto",
                 {kValidate, kTimestamp, kAnnotations, kMetadata},
                 {"ResourceAdvice", "ResourceAdviceSpec", "ComputeInstanceDetails",
                  "ResourceAdviceStatus"},
                 {},
                 {.files = 1, .messages = 7, .enums = 2}},
        FileCase{"quorix/capacity/v1/resource_advice_service.proto",
                 {kValidate, kAnnotations, "quorix/capacity/v1/resource_advice.proto"},
                 {"ListResourceAdviceRequest", "ListResourceAdviceResponse"},
                 {},
                 {.files = 1, .messages = 2, .services = 1, .methods = 1}}));

class CapacityServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(CapacityServiceTest, LabelAndMethodsInOrder) { ExpectService(GetParam()); }

constexpr char kBlocks[] = "capacity-blocks.billing-cpl";

INSTANTIATE_TEST_SUITE_P(
    Capacity, CapacityServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.capacity.v1.CapacityAllowanceService",
                    kBlocks,
                    {"List(ListCapacityAllowancesRequest) ListCapacityAllowancesResponse",
                     "ListByCapacityBlockGroup(ListCapacityAllowancesByCapacityBlockGroupRequest) "
                     "ListCapacityAllowancesResponse",
                     "Get(GetCapacityAllowanceRequest) CapacityAllowance",
                     "GetByParentAndCapacityBlockGroup("
                     "GetCapacityAllowanceByParentAndCapacityBlockGroupRequest) CapacityAllowance",
                     "Create(CreateCapacityAllowanceRequest) quorix.common.v1.Operation",
                     "Update(UpdateCapacityAllowanceRequest) quorix.common.v1.Operation",
                     "Delete(DeleteCapacityAllowanceRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.capacity.v1.CapacityBlockGroupService",
                    kBlocks,
                    {"Get(GetCapacityBlockGroupRequest) CapacityBlockGroup",
                     "GetByResourceAffinity(GetCapacityBlockGroupByResourceAffinityRequest) "
                     "CapacityBlockGroup",
                     "List(ListCapacityBlockGroupsRequest) ListCapacityBlockGroupsResponse",
                     "ListResources(ListCapacityBlockGroupResourcesRequest) "
                     "ListCapacityBlockGroupResourcesResponse"}},
        ServiceCase{"quorix.capacity.v1.CapacityIntervalService",
                    kBlocks,
                    {"Get(GetCapacityIntervalRequest) CapacityInterval",
                     "List(ListCapacityIntervalsRequest) ListCapacityIntervalsResponse"}},
        ServiceCase{"quorix.capacity.v1.ResourceAdviceService",
                    "capacity-advisor.billing-cpl",
                    {"List(ListResourceAdviceRequest) ListResourceAdviceResponse"}}));

TEST(CapacitySchemaTest, NumberingPresenceAndOneofs) {
  const std::string c = "quorix.capacity.v1.";
  EXPECT_THAT(FieldNumbers(c + "CapacityAllowanceStatus"), ElementsAre(1, 2, 3, 4, 5, 100));
  EXPECT_THAT(FieldNumbers(c + "CapacityBlockGroupStatus"),
              ElementsAre(1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 100));
  EXPECT_THAT(ReservedNumbers(c + "CapacityBlockGroupStatus"), IsEmpty());
  EXPECT_THAT(FieldNumbers(c + "CapacityIntervalStatus"), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 100));
  EXPECT_THAT(FieldNumbers(c + "CapacityBlockGroupSpec"), IsEmpty());
  EXPECT_THAT(FieldNumbers(c + "CapacityIntervalSpec"), IsEmpty());
  EXPECT_THAT(OneofMembers(c + "CapacityAllowanceSpec._limit"), ElementsAre("limit"));
  EXPECT_THAT(OneofMembers(c + "CapacityBlockGroupStatus._next_change_to"),
              ElementsAre("next_change_to"));
  EXPECT_THAT(OneofMembers(c + "ResourceAffinity.versions"), ElementsAre("compute_v1"));
  EXPECT_THAT(FieldNumbers(c + "ResourceAdviceSpec"), ElementsAre(1, 2, 10));
  EXPECT_THAT(OneofMembers(c + "ResourceAdviceSpec.resource_details"),
              ElementsAre("compute_instance"));
  EXPECT_THAT(FieldNumbers(c + "ResourceAdviceStatus.Availability"), ElementsAre(1, 2, 4, 5, 10));
  EXPECT_THAT(FieldNumbers(c + "ComputeInstanceDetails.Preset.Resources"), ElementsAre(1, 2, 3));
}

// Values with gaps in the numbering, and what their gaps print as.
TEST(CapacitySchemaTest, EnumNumbering) {
  EXPECT_EQ(static_cast<int>(capacity::CapacityAllowanceStatus::STATE_CONTAINER_DELETED), 100);
  EXPECT_EQ(EnumText(static_cast<capacity::CapacityAllowanceStatus::State>(3)), "3");
  EXPECT_EQ(capacity::CapacityAllowanceStatus::UsageState_descriptor()->value_count(), 4);
  EXPECT_EQ(capacity::CapacityBlockGroupStatus::State_descriptor()->value_count(), 5);
  EXPECT_EQ(EnumText(capacity::CapacityBlockGroupStatus::STATE_SHUTTING), "STATE_SHUTTING");
  EXPECT_EQ(capacity::CurrentContinuousInterval::State_descriptor()->value_count(), 4);
  EXPECT_EQ(capacity::CapacityIntervalStatus::State_descriptor()->value_count(), 4);
  const auto* data_state =
      Pool().FindEnumTypeByName("quorix.capacity.v1.ResourceAdviceStatus.Availability.DataState");
  ASSERT_NE(data_state, nullptr);
  EXPECT_EQ(data_state->FindValueByName("DATA_STATE_UNKNOWN")->number(), 10);
  const auto* level = Pool().FindEnumTypeByName(
      "quorix.capacity.v1.ResourceAdviceStatus.Availability.AvailabilityLevel");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->value_count(), 6);
}

// Explicit presence: an unset value is not written, 0 is.
TEST(CapacitySchemaTest, PresenceOnTheWire) {
  capacity::CapacityAllowanceSpec spec;
  EXPECT_EQ(spec.SerializeAsString(), "");
  spec.set_limit(0);
  EXPECT_EQ(spec.SerializeAsString(), std::string("\x10\x00", 2));
  capacity::CapacityBlockGroupStatus status;
  status.set_next_change_to(0);
  EXPECT_EQ(status.SerializeAsString(), std::string("\x58\x00", 2));
  capacity::ResourceAffinity affinity;
  EXPECT_EQ(affinity.SerializeAsString(), "");
  affinity.mutable_compute_v1();
  EXPECT_EQ(affinity.SerializeAsString(), std::string("\x0a\x00", 2));
  capacity::CapacityInterval interval;
  interval.mutable_spec();
  EXPECT_EQ(interval.SerializeAsString(), std::string("\x12\x00", 2));
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class CapacityRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CapacityRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

std::string C(const char* name) { return std::string("quorix.capacity.v1.") + name; }

constexpr char kRequiredId[] =
    "[buf.validate.field] { required: true } [quorix.field_behavior]: IDENTIFIER ";
constexpr char kTenants[] = R"([quorix.vrid] { resource: "tenant" resource: "aitenant" })";
constexpr char kPageSize200[] = "[buf.validate.field] { int64 { lte: 200 gte: 0 } }";

INSTANTIATE_TEST_SUITE_P(
    Capacity, CapacityRuleTest,
    ::testing::Values(
        RuleCase{C("CapacityAllowance"), "[quorix.resource_behavior]: UNNAMED"},
        RuleCase{
            C("CapacityAllowance.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })"},
        RuleCase{
            C("CapacityAllowanceSpec.capacity_block_group_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "capacityblockgroup" })"},
        RuleCase{C("ListCapacityAllowancesRequest.page_size"), ""},
        RuleCase{C("GetCapacityAllowanceRequest.id"),
                 std::string(kRequiredId) + R"([quorix.vrid] { resource: "capacityallowance" })"},
        RuleCase{
            C("GetCapacityAllowanceByParentAndCapacityBlockGroupRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "project" })"},
        RuleCase{
            C("CreateCapacityAllowanceRequest.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })"},
        RuleCase{C("UpdateCapacityAllowanceRequest.metadata"),
                 "[buf.validate.field] { required: true }"},
        RuleCase{C("ResourceAffinityComputeV1.platform"),
                 "[buf.validate.field] { required: true }"},
        RuleCase{C("ResourceAffinityComputeV1.fabric"), ""},
        RuleCase{C("ResourceAffinity.versions"), ""},
        RuleCase{C("CapacityBlockGroup"), "[quorix.resource_behavior]: UNNAMED"},
        RuleCase{
            C("CapacityBlockGroup.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "tenant" parent_resource: "aitenant" })"},
        RuleCase{C("CapacityBlockGroup.spec"), ""},
        RuleCase{C("GetCapacityBlockGroupByResourceAffinityRequest.parent_id"),
                 std::string("[buf.validate.field] { required: true } ") + kTenants},
        RuleCase{C("GetCapacityBlockGroupByResourceAffinityRequest.resource_affinity"),
                 "[buf.validate.field] { required: true }"},
        RuleCase{C("ListCapacityBlockGroupsRequest.parent_id"),
                 std::string("[buf.validate.field] { required: true } ") + kTenants},
        RuleCase{C("ListCapacityBlockGroupsRequest.page_size"), kPageSize200},
        RuleCase{C("ListCapacityBlockGroupResourcesRequest.id"),
                 std::string(kRequiredId) + R"([quorix.vrid] { resource: "capacityblockgroup" })"},
        RuleCase{C("CapacityIntervalStatus.container_id"), kTenants},
        RuleCase{
            C("CapacityInterval.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "capacityblockgroup" })"},
        RuleCase{C("CapacityInterval.spec"), "[buf.validate.field] { required: true }"},
        RuleCase{C("GetCapacityIntervalRequest.id"),
                 std::string(kRequiredId) + R"([quorix.vrid] { resource: "capacityinterval" })"},
        RuleCase{
            C("ListCapacityIntervalsRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "capacityblockgroup" })"},
        RuleCase{C("ListCapacityIntervalsRequest.page_size"), kPageSize200},
        RuleCase{
            C("ResourceAdvice.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "tenant" })"},
        RuleCase{C("ResourceAdviceSpec.region"), "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{C("ComputeInstanceDetails.preset"), "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{C("ComputeInstanceDetails.gpu_memory_gigabytes"), ""},
        RuleCase{
            C("ListResourceAdviceRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "tenant" })"}));

TEST(CapacitySchemaTest, NothingToSanitize) {
  int count = 0;
  EXPECT_THAT(SanitizedMessages("quorix.capacity.v1", &count), IsEmpty());
  EXPECT_EQ(count, 38);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
