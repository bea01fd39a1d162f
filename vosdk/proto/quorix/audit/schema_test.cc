// The audit schema as the registry holds it after start-up: the audit event record of
// quorix.audit.v2 and its fourteen building blocks, the event list and the event export
// services, and the content-free files of quorix.audit, quorix.audit.v1.common,
// quorix.audit.v1.output and quorix.audit.v2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kStruct[] = "google/protobuf/struct.proto";

std::string V2(const char* name) { return std::string("quorix/audit/v2/") + name + ".proto"; }

TEST(AuditSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.audit.v2"), (Census{.files = 24,
                                                        .content_free_files = 6,
                                                        .messages = 26,
                                                        .enums = 4,
                                                        .services = 2,
                                                        .methods = 5}));
  EXPECT_EQ(CensusOfPackage("quorix.audit"), (Census{.files = 1, .content_free_files = 1}));
  EXPECT_EQ(CensusOfPackage("quorix.audit.v1.common"),
            (Census{.files = 6, .content_free_files = 6}));
  EXPECT_EQ(CensusOfPackage("quorix.audit.v1.output"),
            (Census{.files = 10, .content_free_files = 10}));
}

class AuditFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(AuditFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Record, AuditFileTest,
    ::testing::Values(
        FileCase{V2("audit_event"),
                 {kValidate, "google/protobuf/timestamp.proto", V2("authentication"),
                  V2("authorization"), V2("request"), V2("resource"), V2("response"), V2("service"),
                  V2("status")},
                 {"AuditEvent"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{V2("service"), {kValidate}, {"Service"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("authentication"),
                 {kValidate, V2("access_token"), V2("authentication_type"), V2("federation"),
                  V2("static_key"), V2("subject")},
                 {"Authentication"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{V2("subject"), {}, {"Subject"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("federation"), {kValidate}, {"Federation"}, {}, {.files = 1, .messages = 1}},
        FileCase{
            V2("authentication_type"), {}, {}, {"AuthenticationType"}, {.files = 1, .enums = 1}},
        FileCase{V2("access_token"), {kValidate}, {"AccessToken"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("static_key"), {kValidate}, {"StaticKey"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("authorization"),
                 {"quorix/annotations.proto"},
                 {"Authorization"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{V2("resource"),
                 {kValidate, V2("resource_metadata"), V2("resource_state")},
                 {"Resource"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{V2("resource_metadata"),
                 {kValidate},
                 {"ResourceMetadata"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{
            V2("resource_state"), {kStruct}, {"ResourceState"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("request"), {kStruct}, {"Request"}, {}, {.files = 1, .messages = 1}},
        FileCase{V2("response"),
                 {kStruct, "google/rpc/code.proto"},
                 {"Response"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{V2("status"), {}, {}, {"Status"}, {.files = 1, .enums = 1}}));

INSTANTIATE_TEST_SUITE_P(
    Services, AuditFileTest,
    ::testing::Values(
        FileCase{V2("audit_event_service"),
                 {kValidate, "google/protobuf/timestamp.proto", "quorix/annotations.proto",
                  V2("audit_event")},
                 {"ListAuditEventRequest", "ListAuditEventResponse"},
                 {"EventType"},
                 {.files = 1, .messages = 2, .enums = 1, .services = 1, .methods = 1}},
        FileCase{V2("audit_event_export"),
                 {kValidate, "google/protobuf/timestamp.proto", "quorix/annotations.proto",
                  V2("audit_event_service"), "quorix/common/v1/metadata.proto"},
                 {"AuditEventExport", "AuditEventExportSpec", "QuorixObjectStorageDestination",
                  "BucketById", "AuditEventExportParams", "AuditEventExportStatus"},
                 {"AuditEventExportState"},
                 {.files = 1, .messages = 6, .enums = 1}},
        FileCase{V2("audit_event_export_service"),
                 {kValidate, "quorix/annotations.proto", V2("audit_event_export"),
                  "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto"},
                 {"StartRequest", "CancelRequest", "GetRequest", "ListRequest",
                  "ListAuditEventExportResponse"},
                 {},
                 {.files = 1, .messages = 5, .services = 1, .methods = 4}}));

TEST(AuditSchemaTest, Services) {
  ExpectService({"quorix.audit.v2.AuditEventService",
                 "audit",
                 {"List(ListAuditEventRequest) ListAuditEventResponse"}});
  ExpectService(
      {"quorix.audit.v2.AuditEventExportService",
       "audit",
       {"Start(StartRequest) quorix.common.v1.Operation",
        "Cancel(CancelRequest) quorix.common.v1.Operation", "Get(GetRequest) AuditEventExport",
        "List(ListRequest) ListAuditEventExportResponse"}});
}

TEST(AuditSchemaTest, RecordNumberingAndOneofs) {
  const std::string a = "quorix.audit.v2.";
  EXPECT_THAT(FieldNumbers(a + "AuditEvent"),
              ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16));
  EXPECT_THAT(ReservedNumbers(a + "AuditEvent"), ElementsAre(17));
  EXPECT_THAT(ReservedNames(a + "AuditEvent"), ElementsAre("project_region"));
  EXPECT_THAT(FieldNumbers(a + "Subject"), ElementsAre(10, 11, 2));
  EXPECT_THAT(OneofMembers(a + "Subject.id"), ElementsAre("service_account_id", "tenant_user_id"));
  EXPECT_THAT(FieldNumbers(a + "Authentication"), ElementsAre(1, 2, 3, 4, 10, 11));
  EXPECT_THAT(OneofMembers(a + "Authentication.credential"),
              ElementsAre("token_credential", "static_key_credential"));
  EXPECT_EQ(OptionsText(a + "Authentication.credential"), "");
  EXPECT_THAT(FieldNumbers(a + "AccessToken"), ElementsAre(2));
  EXPECT_THAT(FieldNumbers(a + "Request"), ElementsAre(1, 2, 3, 4, 5, 6, 7));
  EXPECT_EQ(Pool().FindFieldByName(a + "Response.status_code")->enum_type()->full_name(),
            "google.rpc.Code");
  EXPECT_THAT(FieldNumbers(a + "ListAuditEventRequest"), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_THAT(OneofMembers(a + "AuditEventExportSpec.export_destination"),
              ElementsAre("quorix_object_storage"));
  EXPECT_THAT(OneofMembers(a + "QuorixObjectStorageDestination.bucket"),
              ElementsAre("bucket_by_id"));
  // The audit record's own metadata is not the common resource metadata.
  EXPECT_EQ(Pool().FindFieldByName(a + "Resource.metadata")->message_type()->full_name(),
            "quorix.audit.v2.ResourceMetadata");
  EXPECT_EQ(Pool().FindFieldByName(a + "AuditEventExport.metadata")->message_type()->full_name(),
            "quorix.common.v1.ResourceMetadata");
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class AuditRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AuditRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

std::string A(const char* name) { return std::string("quorix.audit.v2.") + name; }

constexpr char kRequired[] = "[buf.validate.field] { required: true }";

INSTANTIATE_TEST_SUITE_P(
    Audit, AuditRuleTest,
    ::testing::Values(
        RuleCase{A("AuditEvent.id"), kRequired}, RuleCase{A("AuditEvent.service"), kRequired},
        RuleCase{A("AuditEvent.time"), kRequired}, RuleCase{A("AuditEvent.status"), kRequired},
        RuleCase{A("AuditEvent.authentication"), ""}, RuleCase{A("AuditEvent.response"), ""},
        RuleCase{A("Authentication.authenticated"), kRequired},
        RuleCase{A("Authentication.authentication_type"), ""}, RuleCase{A("Subject.name"), ""},
        RuleCase{A("Federation.id"), kRequired}, RuleCase{A("AccessToken.masked_token"), kRequired},
        RuleCase{A("StaticKey.id"), kRequired},
        RuleCase{
            A("Authorization.authorized"),
            R"(deprecated: true [quorix.field_deprecation_details] { description: "This flag is unreliable and soon will be removed." })"},
        RuleCase{A("Resource.metadata"), kRequired}, RuleCase{A("Resource.hierarchy"), ""},
        RuleCase{A("ResourceMetadata.id"), kRequired}, RuleCase{A("ResourceMetadata.type"), ""},
        RuleCase{A("ListAuditEventRequest.parent_id"), kRequired},
        RuleCase{A("ListAuditEventRequest.page_size"),
                 "[buf.validate.field] { int64 { lte: 500 gte: 0 } }"},
        RuleCase{A("ListAuditEventRequest.start"), kRequired},
        RuleCase{A("ListAuditEventRequest.end"), kRequired},
        RuleCase{A("ListAuditEventRequest.filter"), "[quorix.sensitive]: true"},
        RuleCase{A("ListAuditEventRequest.event_type"), ""},
        RuleCase{A("ListAuditEventRequest.region"), kRequired},
        RuleCase{A("AuditEventExport.metadata"), ""},
        RuleCase{A("AuditEventExportSpec.params"), kRequired},
        RuleCase{A("AuditEventExportSpec.export_destination"),
                 "[buf.validate.oneof] { required: true }"},
        RuleCase{A("QuorixObjectStorageDestination.bucket"),
                 "[buf.validate.oneof] { required: true }"},
        RuleCase{A("BucketById.id"), kRequired},
        RuleCase{A("AuditEventExportParams.filter"), "[quorix.sensitive]: true"},
        RuleCase{A("AuditEventExportParams.event_type"), kRequired},
        RuleCase{A("StartRequest.metadata"), ""}, RuleCase{A("StartRequest.region"), kRequired},
        RuleCase{A("ListRequest.page_size"), ""}, RuleCase{A("ListRequest.region"), kRequired}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
