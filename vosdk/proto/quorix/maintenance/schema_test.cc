// The maintenance schema (quorix.maintenance.v1alpha1) as the registry holds it after
// start-up. Its resource file imports no annotations, so its fields carry no behaviour;
// no field is sensitive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::IsEmpty;

TEST(MaintenanceSchemaTest, Files) {
  EXPECT_EQ(CensusOfPackage("quorix.maintenance.v1alpha1"), (Census{.files = 3,
                                                                    .content_free_files = 1,
                                                                    .messages = 9,
                                                                    .enums = 1,
                                                                    .services = 1,
                                                                    .methods = 3}));
  ExpectFile({"quorix/maintenance/v1alpha1/maintenance.proto",
              {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
               "quorix/common/v1/metadata.proto"},
              {"Maintenance", "MaintenanceSpec", "MaintenanceStatus", "Resource"},
              {"State"},
              {.files = 1, .messages = 4, .enums = 1}});
  ExpectFile({"quorix/maintenance/v1alpha1/maintenance_service.proto",
              {"buf/validate/validate.proto", "quorix/annotations.proto",
               "quorix/common/v1/metadata.proto", "quorix/maintenance/v1alpha1/maintenance.proto"},
              {"ListMaintenancesRequest", "ListMaintenancesResponse", "GetMaintenanceRequest",
               "UpdateMaintenanceRequest", "UpdateMaintenanceResponse"},
              {},
              {.files = 1, .messages = 5, .services = 1, .methods = 3}});
}

// Update answers with the maintenance itself, not an operation.
TEST(MaintenanceSchemaTest, Service) {
  ExpectService({"quorix.maintenance.v1alpha1.MaintenanceService",
                 "maintenance.msp",
                 {"Get(GetMaintenanceRequest) Maintenance",
                  "List(ListMaintenancesRequest) ListMaintenancesResponse",
                  "Update(UpdateMaintenanceRequest) UpdateMaintenanceResponse"}});
}

TEST(MaintenanceSchemaTest, RulesAndAnnotations) {
  const std::string m = "quorix.maintenance.v1alpha1.";
  const std::string required = "[buf.validate.field] { required: true }";
  EXPECT_EQ(OptionsText(m + "Maintenance"), "");
  EXPECT_EQ(OptionsText(m + "Maintenance.metadata"), required);
  EXPECT_EQ(OptionsText(m + "Maintenance.status"), "");
  EXPECT_EQ(OptionsText(m + "MaintenanceSpec.scheduled_at"), required);
  EXPECT_EQ(OptionsText(m + "MaintenanceStatus.state"), required);
  EXPECT_EQ(OptionsText(m + "MaintenanceStatus.reschedulable"), "");
  EXPECT_EQ(OptionsText(m + "Resource.parent_id"), required);
  EXPECT_EQ(OptionsText(m + "ListMaintenancesRequest.parent_id"), required);
  EXPECT_EQ(OptionsText(m + "GetMaintenanceRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "maintenance" })");
  // On metadata, the kind is that of the maintenance itself, not of a parent.
  EXPECT_EQ(OptionsText(m + "UpdateMaintenanceRequest.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "maintenance" })");
  EXPECT_EQ(OptionsText(m + "UpdateMaintenanceRequest.spec"), "");
  EXPECT_EQ(
      OptionsText(m + "UpdateMaintenanceRequest"),
      R"x([buf.validate.message] { cel { id: "update_maintenance.metadata" message: "\'metadata\' must have \'id\'" expression: "has(this.metadata.id)" } })x");
  const auto* state = Pool().FindEnumTypeByName(m + "State");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->value_count(), 6);
  EXPECT_EQ(state->FindValueByNumber(5)->name(), "STATE_CANCELLED");
}

TEST(MaintenanceSchemaTest, NothingToSanitize) {
  int count = 0;
  EXPECT_THAT(SanitizedMessages("quorix.maintenance.v1alpha1", &count), IsEmpty());
  EXPECT_EQ(count, 9);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
