// The logging schema as the registry holds it after start-up: log export
// (quorix.logging.v1, two files with types and nine without) and the logging agent's
// version service (quorix.logging.agentmanager.v1, whose file lies below the v1
// directory), with the sanitizers of the two export messages that carry an operation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LoggingSchemaTest, Files) {
  EXPECT_EQ(CensusOfPackage("quorix.logging.v1"), (Census{.files = 11,
                                                          .content_free_files = 9,
                                                          .messages = 11,
                                                          .enums = 2,
                                                          .services = 1,
                                                          .methods = 4}));
  ExpectFile({"quorix/logging/v1/log_export.proto",
              {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
               "quorix/annotations.proto", "quorix/common/v1/operation.proto"},
              {"ExportStatus", "ExportFilter", "LogsExport", "QuorixObjectStorageBucketByName",
               "QuorixObjectStorageDestination", "ExportParams"},
              {"OrderBy", "LogsExportFormat"},
              {.files = 1, .messages = 6, .enums = 2}});
  ExpectFile(
      {"quorix/logging/v1/log_export_service.proto",
       {"buf/validate/validate.proto", "google/protobuf/empty.proto", "quorix/annotations.proto",
        "quorix/common/v1/operation.proto", "quorix/logging/v1/log_export.proto"},
       {"ExportLogsRequest", "CancelExportLogsRequest", "ListExportsRequest", "ListExportsResponse",
        "GetExportInfoRequest"},
       {},
       {.files = 1, .messages = 5, .services = 1, .methods = 4}});
  for (const char* name : {"common", "metric", "metric_service", "route", "route_service", "stream",
                           "stream_service", "transformation", "transformation_service"}) {
    ExpectContentFree(std::string("quorix/logging/v1/") + name + ".proto", "quorix.logging.v1");
  }
}

TEST(LoggingSchemaTest, AgentManagerFile) {
  EXPECT_EQ(
      CensusOfPackage("quorix.logging.agentmanager.v1"),
      (Census{
          .files = 1, .messages = 10, .map_entries = 1, .enums = 3, .services = 1, .methods = 1}));
  ExpectFile(
      {"quorix/logging/v1/agentmanager/version_service.proto",
       {"google/protobuf/duration.proto", "quorix/annotations.proto"},
       {"GetVersionRequest", "ModulesHealth", "HealthCheckLogs", "ModuleHealth", "Parameter",
        "OSInfo", "GetVersionResponse", "NopActionParams", "UpdateActionParams",
        "RestartActionParams"},
       {"AgentType", "AgentState", "Action"},
       {.files = 1, .messages = 10, .map_entries = 1, .enums = 3, .services = 1, .methods = 1}});
  EXPECT_EQ(FieldNumbers("quorix.logging.agentmanager.v1.GetVersionRequest").size(), 22u);
  EXPECT_EQ(FieldNumbers("quorix.logging.agentmanager.v1.ModulesHealth").size(), 10u);
  EXPECT_THAT(OneofMembers("quorix.logging.agentmanager.v1.GetVersionResponse.response"),
              ElementsAre("nop", "update", "restart"));
  EXPECT_THAT(FieldNumbers("quorix.logging.agentmanager.v1.NopActionParams"), IsEmpty());
  EXPECT_THAT(FieldNumbers("quorix.logging.agentmanager.v1.RestartActionParams"), IsEmpty());
  // The file carries no rule and no annotation but the endpoint label.
  for (const char* field : {"quorix.logging.agentmanager.v1.GetVersionRequest.parent_id",
                            "quorix.logging.agentmanager.v1.GetVersionRequest.instance_id",
                            "quorix.logging.agentmanager.v1.GetVersionResponse.feature_flags"}) {
    EXPECT_EQ(OptionsText(field), "") << field;
  }
}

TEST(LoggingSchemaTest, Services) {
  ExpectService({"quorix.logging.v1.LogExportService",
                 "cpl.zorpa",
                 {"ExportLogs(ExportLogsRequest) quorix.common.v1.Operation",
                  "GetExportInfo(GetExportInfoRequest) ExportStatus",
                  "ListExports(ListExportsRequest) ListExportsResponse",
                  "CancelExportLogs(CancelExportLogsRequest) google.protobuf.Empty"}});
  ExpectService({"quorix.logging.agentmanager.v1.VersionService",
                 "observability-agent-manager",
                 {"GetVersion(GetVersionRequest) GetVersionResponse"}});
}

TEST(LoggingSchemaTest, ExportRulesAndOneofs) {
  EXPECT_THAT(FieldNumbers("quorix.logging.v1.ExportParams"), ElementsAre(2, 4));
  EXPECT_THAT(ReservedNumbers("quorix.logging.v1.ExportParams"), IsEmpty());
  EXPECT_THAT(OneofMembers("quorix.logging.v1.ExportParams.export_mode"), ElementsAre("log"));
  EXPECT_THAT(OneofMembers("quorix.logging.v1.ExportParams.export_destination"),
              ElementsAre("quorix_object_storage"));
  EXPECT_THAT(OneofMembers("quorix.logging.v1.QuorixObjectStorageDestination.bucket"),
              ElementsAre("id", "by_name"));
  EXPECT_EQ(OptionsText("quorix.logging.v1.ExportParams.export_mode"), "");
  EXPECT_EQ(OptionsText("quorix.logging.v1.QuorixObjectStorageDestination.id"),
            R"([quorix.vrid] { resource: "storagebucket" })");
  EXPECT_EQ(OptionsText("quorix.logging.v1.ExportFilter.from"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(OptionsText("quorix.logging.v1.ExportFilter.match_expression"), "");
  EXPECT_EQ(OptionsText("quorix.logging.v1.LogsExport.format"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(OptionsText("quorix.logging.v1.QuorixObjectStorageBucketByName.parent_id"), "");
  EXPECT_EQ(OptionsText("quorix.logging.v1.ExportLogsRequest.parent_id"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(OptionsText("quorix.logging.v1.CancelExportLogsRequest.export_operation_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "oplogexport" })");
  EXPECT_EQ(OptionsText("quorix.logging.v1.GetExportInfoRequest.export_operation_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "oplogexport" })");
  EXPECT_THAT(FieldNumbers("quorix.logging.v1.ListExportsRequest"), ElementsAre(1, 2, 3, 4));
}

TEST(LoggingSanitizers, OnlyTheMessagesThatHoldAnOperation) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.logging.v1", &count),
            (std::set<std::string>{"ExportStatus", "ListExportsResponse"}));
  EXPECT_EQ(count, 11);
  EXPECT_THAT(SanitizedMessages("quorix.logging.agentmanager.v1", &count), IsEmpty());
  EXPECT_EQ(count, 10);
}

class LoggingSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(LoggingSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

// An operation whose request is a registered message with a sensitive field, and the same
// operation as the log shows it; its result paths are no secret.
constexpr char kOperation[] =
    R"(operation { id: "oplogexport-e00a" resource_id: "project-e00a"
         request { [type.googleapis.com/quorix.kms.v1.SymmetricEncryptRequest] {
                   key_id: "k" plaintext: "p" } } })";
constexpr char kOperationHidden[] =
    R"(operation { id: "oplogexport-e00a" resource_id: "project-e00a"
         request { [type.googleapis.com/quorix.kms.v1.SymmetricEncryptRequest] {
                   key_id: "k" aad_context: "**HIDDEN**" plaintext: "**HIDDEN**" } } })";

INSTANTIATE_TEST_SUITE_P(
    Logging, LoggingSanitizeTable,
    ::testing::Values(
        SanitizeCase{"StatusOperation", "quorix.logging.v1.ExportStatus",
                     std::string(kOperation) + R"( result_path: "logs/a.json.gz")",
                     std::string(kOperationHidden) + R"( result_path: "logs/a.json.gz")"},
        SanitizeCase{"StatusWithoutOperationUnchanged", "quorix.logging.v1.ExportStatus",
                     R"(result_path: "x")", R"(result_path: "x")"},
        SanitizeCase{"UnknownRequestTypeBecomesEmpty", "quorix.logging.v1.ExportStatus",
                     R"(operation { id: "o" request { type_url: "type.googleapis.com/no.Such"
                                                      value: "\010\001" } })",
                     R"(operation { id: "o" request {
                          type_url: "type.googleapis.com/google.protobuf.Empty" } })"},
        SanitizeCase{"PageEveryExport", "quorix.logging.v1.ListExportsResponse",
                     std::string("exports { ") + kOperation +
                         " } exports { result_path: \"r\" } "
                         "next_page_token: \"t\"",
                     std::string("exports { ") + kOperationHidden +
                         " } exports { result_path: \"r\" } next_page_token: \"t\""},
        SanitizeCase{"ExportRequestUnchanged", "quorix.logging.v1.ExportLogsRequest",
                     R"(parent_id: "project-e00a" params { log { filter { match_expression: "{}" }
                        format: PARQUET } quorix_object_storage { id: "storagebucket-e00a" } })",
                     R"(parent_id: "project-e00a" params { log { filter { match_expression: "{}" }
                        format: PARQUET } quorix_object_storage { id: "storagebucket-e00a" } })"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
