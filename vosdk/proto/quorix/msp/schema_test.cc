// The managed-service schemas as the registry holds them after start-up: the common
// types and resource templates of quorix.msp.v1alpha1, managed PostgreSQL with its server
// settings, and managed MLflow. Bounds, patterns and numbering are the schema's own.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/msp/v1alpha1/cluster.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace msp = quorix::msp::v1alpha1;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using textformat::EnumText;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";

struct CensusCase {
  std::string package;
  Census expected;
};

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.package; }

class MspCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(MspCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().package), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Msp, MspCensusTest,
    ::testing::Values(
        CensusCase{"quorix.msp.v1alpha1", {.files = 2, .messages = 8, .enums = 2}},
        CensusCase{"quorix.msp.v1alpha1.resource",
                   {.files = 4, .content_free_files = 3, .messages = 10}},
        CensusCase{"quorix.msp.postgresql.v1alpha1",
                   {.files = 5, .messages = 26, .enums = 1, .services = 2, .methods = 15}},
        CensusCase{"quorix.msp.postgresql.v1alpha1.config", {.files = 1, .messages = 1}},
        CensusCase{"quorix.msp.mlflow.v1alpha1",
                   {.files = 2, .messages = 12, .services = 1, .methods = 7}}));

class MspFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(MspFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Common, MspFileTest,
    ::testing::Values(FileCase{"quorix/msp/v1alpha1/cluster.proto",
                               {},
                               {"ClusterStatus"},
                               {},
                               {.files = 1, .messages = 1, .enums = 2}},
                      FileCase{"quorix/msp/v1alpha1/common.proto",
                               {kValidate},
                               {"GetRequest", "GetByNameRequest", "DeleteRequest", "StartRequest",
                                "StopRequest", "ListRequest", "UpdateVersionRequest"},
                               {},
                               {.files = 1, .messages = 7}},
                      FileCase{"quorix/msp/v1alpha1/resource/template.proto",
                               {kValidate, kAnnotations},
                               {"Template", "TemplateStatus", "TemplateSpec", "ResourcesSpec",
                                "PresetDetails", "Range", "Disk", "DiskSpec", "Host", "HostSpec"},
                               {},
                               {.files = 1, .messages = 10}}));

INSTANTIATE_TEST_SUITE_P(
    PostgreSQL, MspFileTest,
    ::testing::Values(
        FileCase{"quorix/msp/postgresql/v1alpha1/config/postgresql.proto",
                 {kValidate},
                 {"PostgresqlConfig16"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{"quorix/msp/postgresql/v1alpha1/backup.proto",
                 {"google/protobuf/timestamp.proto"},
                 {"Backup"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{"quorix/msp/postgresql/v1alpha1/backup_service.proto",
                 {kValidate, kAnnotations, "quorix/common/v1alpha1/operation.proto",
                  "quorix/msp/postgresql/v1alpha1/backup.proto"},
                 {"GetBackupRequest", "ListBackupsRequest", "ListBackupsByClusterRequest",
                  "ListBackupsResponse", "CreateBackupRequest", "DeleteBackupRequest"},
                 {},
                 {.files = 1, .messages = 6, .services = 1, .methods = 5}},
        FileCase{"quorix/msp/postgresql/v1alpha1/template.proto",
                 {kValidate, "quorix/msp/v1alpha1/resource/template.proto"},
                 {"TemplateSpec"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{
            "quorix/msp/postgresql/v1alpha1/cluster.proto",
            {kValidate, kAnnotations, kMetadata,
             "quorix/msp/postgresql/v1alpha1/config/postgresql.proto",
             "quorix/msp/postgresql/v1alpha1/template.proto", "quorix/msp/v1alpha1/cluster.proto",
             "quorix/msp/v1alpha1/resource/template.proto"},
            {"Cluster", "ConnectionPoolerConfig", "ClusterSpec", "ClusterStatus", "Endpoints",
             "ConfigSpec", "BootstrapSpec", "BackupSpec"},
            {},
            {.files = 1, .messages = 8, .enums = 1}},
        FileCase{"quorix/msp/postgresql/v1alpha1/cluster_service.proto",
                 {kValidate, "google/protobuf/timestamp.proto", kAnnotations, kMetadata,
                  "quorix/common/v1alpha1/operation.proto",
                  "quorix/msp/postgresql/v1alpha1/cluster.proto"},
                 {"GetClusterRequest", "GetClusterForBackupRequest", "ListClustersRequest",
                  "ListClustersResponse", "CreateClusterRequest", "RestoreClusterRequest",
                  "DeleteClusterRequest", "UpdateClusterRequest", "StopClusterRequest",
                  "StartClusterRequest"},
                 {},
                 {.files = 1, .messages = 10, .services = 1, .methods = 10}}));

INSTANTIATE_TEST_SUITE_P(
    MLflow, MspFileTest,
    ::testing::Values(
        FileCase{"quorix/msp/mlflow/v1alpha1/cluster.proto",
                 {kValidate, kAnnotations, kMetadata, "quorix/msp/v1alpha1/cluster.proto"},
                 {"Cluster", "ClusterSpec", "MlflowClusterStatus", "Endpoints"},
                 {},
                 {.files = 1, .messages = 4}},
        FileCase{"quorix/msp/mlflow/v1alpha1/cluster_service.proto",
                 {kValidate, kAnnotations, kMetadata, "quorix/common/v1alpha1/operation.proto",
                  "quorix/msp/mlflow/v1alpha1/cluster.proto"},
                 {"GetClusterRequest", "GetClusterByNameRequest", "ListClustersRequest",
                  "ListClustersResponse", "CreateClusterRequest", "DeleteClusterRequest",
                  "StopClusterRequest", "StartClusterRequest"},
                 {},
                 {.files = 1, .messages = 8, .services = 1, .methods = 7}}));

TEST(MspSchemaTest, ContentFreeResourceFiles) {
  for (const char* name : {"preset", "preset_service", "template_service"}) {
    ExpectContentFree(std::string("quorix/msp/v1alpha1/resource/") + name + ".proto",
                      "quorix.msp.v1alpha1.resource");
  }
}

class MspServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(MspServiceTest, LabelAndMethodsInOrder) { ExpectService(GetParam()); }

constexpr char kAlphaOp[] = " quorix.common.v1alpha1.Operation";

std::string Op(const char* call) { return std::string(call) + kAlphaOp; }

INSTANTIATE_TEST_SUITE_P(
    Msp, MspServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.msp.postgresql.v1alpha1.ClusterService",
                    "postgresql.msp",
                    {"Get(GetClusterRequest) Cluster",
                     "GetByName(quorix.common.v1.GetByNameRequest) Cluster",
                     "GetForBackup(GetClusterForBackupRequest) Cluster",
                     "List(ListClustersRequest) ListClustersResponse",
                     Op("Create(CreateClusterRequest)"), Op("Delete(DeleteClusterRequest)"),
                     Op("Update(UpdateClusterRequest)"), Op("Restore(RestoreClusterRequest)"),
                     Op("Stop(StopClusterRequest)"), Op("Start(StartClusterRequest)")}},
        ServiceCase{"quorix.msp.postgresql.v1alpha1.BackupService",
                    "postgresql.msp",
                    {"Get(GetBackupRequest) Backup", "List(ListBackupsRequest) ListBackupsResponse",
                     "ListByCluster(ListBackupsByClusterRequest) ListBackupsResponse",
                     Op("Create(CreateBackupRequest)"), Op("Delete(DeleteBackupRequest)")}},
        ServiceCase{"quorix.msp.mlflow.v1alpha1.ClusterService",
                    "mlflow.msp",
                    {"Get(GetClusterRequest) Cluster", "GetByName(GetClusterByNameRequest) Cluster",
                     "List(ListClustersRequest) ListClustersResponse",
                     Op("Create(CreateClusterRequest)"), Op("Delete(DeleteClusterRequest)"),
                     Op("Stop(StopClusterRequest)"), Op("Start(StartClusterRequest)")}}));

// PHASE_DELETED is deprecated but named like any other value; numbers outside the
// tables print as their number.
TEST(MspSchemaTest, ClusterStatusEnums) {
  const auto* deleted = msp::ClusterStatus::Phase_descriptor()->FindValueByNumber(5);
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->name(), "PHASE_DELETED");
  EXPECT_EQ(EnumText(static_cast<msp::ClusterStatus::Phase>(5)), "PHASE_DELETED");
  EXPECT_TRUE(deleted->options().deprecated());
  EXPECT_EQ(msp::ClusterStatus::Phase_descriptor()->value_count(), 9);
  EXPECT_EQ(msp::ClusterStatus::State_descriptor()->value_count(), 6);
  EXPECT_EQ(EnumText(static_cast<msp::ClusterStatus::Phase>(9)), "9");
  EXPECT_EQ(EnumText(static_cast<msp::ClusterStatus::State>(6)), "6");
  // `reconciling` is field 100: its key is the two bytes 0xA0 0x06.
  msp::ClusterStatus status;
  status.set_reconciling(true);
  EXPECT_EQ(status.SerializeAsString(), std::string("\xA0\x06\x01", 3));
  status.set_reconciling(false);
  EXPECT_EQ(status.SerializeAsString(), "");
}

TEST(MspSchemaTest, NumberingPresenceAndOneofs) {
  EXPECT_THAT(FieldNumbers("quorix.msp.postgresql.v1alpha1.ClusterSpec"),
              ElementsAre(1, 6, 3, 4, 5));
  EXPECT_THAT(ReservedNumbers("quorix.msp.postgresql.v1alpha1.ClusterSpec"), IsEmpty());
  EXPECT_THAT(FieldNumbers("quorix.msp.postgresql.v1alpha1.ClusterStatus"),
              ElementsAre(1, 2, 4, 5));
  EXPECT_THAT(FieldNumbers("quorix.msp.postgresql.v1alpha1.ConfigSpec"),
              ElementsAre(1, 2, 4, 5, 7));
  EXPECT_THAT(ReservedNumbers("quorix.msp.postgresql.v1alpha1.ConfigSpec"), ElementsAre(3));
  EXPECT_THAT(OneofMembers("quorix.msp.postgresql.v1alpha1.ConfigSpec.config"),
              ElementsAre("postgresql_config_16"));
  EXPECT_THAT(OneofMembers("quorix.msp.postgresql.v1alpha1.ConnectionPoolerConfig._max_pool_size"),
              ElementsAre("max_pool_size"));
  // Two reserved ranges of one number each.
  EXPECT_THAT(ReservedNumbers("quorix.msp.postgresql.v1alpha1.ListBackupsRequest"),
              ElementsAre(2, 3));
  EXPECT_EQ(Pool()
                .FindMessageTypeByName("quorix.msp.postgresql.v1alpha1.ListBackupsRequest")
                ->reserved_range_count(),
            2);
  EXPECT_THAT(FieldNumbers("quorix.msp.mlflow.v1alpha1.ClusterSpec"),
              ElementsAre(1, 2, 4, 5, 6, 7, 8, 9));
  EXPECT_THAT(ReservedNumbers("quorix.msp.mlflow.v1alpha1.ClusterSpec"), ElementsAre(3));
  EXPECT_THAT(FieldNumbers("quorix.msp.v1alpha1.resource.Template"), ElementsAre(1, 2));
  EXPECT_THAT(FieldNumbers("quorix.msp.v1alpha1.ClusterStatus"), ElementsAre(1, 2, 100));
  // Every server setting is optional: an unset setting differs from one set to zero.
  const auto* config =
      Pool().FindMessageTypeByName("quorix.msp.postgresql.v1alpha1.config.PostgresqlConfig16");
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->field_count(), 12);
  for (int i = 0; i < config->field_count(); ++i) {
    EXPECT_TRUE(config->field(i)->has_optional_keyword()) << config->field(i)->name();
    EXPECT_EQ(config->field(i)->number(), i + 1);
  }
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class MspRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MspRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

std::string Pg(const char* name) { return std::string("quorix.msp.postgresql.v1alpha1.") + name; }
std::string Config(const char* name) {
  return std::string("quorix.msp.postgresql.v1alpha1.config.PostgresqlConfig16.") + name;
}
std::string Int64(const char* bounds) {
  return std::string("[buf.validate.field] { int64 { ") + bounds + " } }";
}
constexpr char kScale[] = "[buf.validate.field] { double { lte: 100 gte: 0 } }";

std::string NameRules(const char* field, const char* what) {
  const std::string f(field);
  const std::string w(what);
  return "[buf.validate.field] { cel { id: \"" + f + ".min_length\" message: \"" + w +
         " must be at least 1 characters long.\" expression: \"size(this) >= 1\" } cel { id: \"" +
         f + ".max_length\" message: \"" + w +
         " must not exceed 63 characters.\" expression: \"size(this) <= 63\" } cel { id: \"" + f +
         ".pattern\" message: \"" + w +
         " must match the pattern: \\'^[a-zA-Z0-9_][a-zA-Z0-9_-]*$\\'\" expression: "
         "\"this.matches(\\'^[a-zA-Z0-9_][a-zA-Z0-9_-]*$\\')\" } required: true } "
         "[quorix.field_behavior]: IMMUTABLE";
}

INSTANTIATE_TEST_SUITE_P(
    ServerSettings, MspRuleTest,
    ::testing::Values(RuleCase{Config("autovacuum_work_mem"), Int64("lte: 2147483647 gte: -1")},
                      RuleCase{Config("statement_timeout"), Int64("lte: 2147483647 gte: 0")},
                      RuleCase{Config("idle_in_transaction_session_timeout"),
                               Int64("lte: 2147483647 gte: 0")},
                      RuleCase{Config("autovacuum_vacuum_cost_delay"), Int64("lte: 100 gte: -1")},
                      RuleCase{Config("autovacuum_vacuum_cost_limit"), Int64("lte: 10000 gte: -1")},
                      RuleCase{Config("autovacuum_naptime"), Int64("lte: 2147483 gte: 1")},
                      RuleCase{Config("autovacuum_vacuum_scale_factor"), kScale},
                      RuleCase{Config("autovacuum_analyze_scale_factor"), kScale},
                      RuleCase{Config("default_transaction_read_only"), ""},
                      RuleCase{Config("search_path"), ""},
                      RuleCase{Config("max_connections"), Int64("lte: 12800 gte: 100")},
                      RuleCase{Config("shared_buffers"), Int64("lte: 8589934584 gte: 128")}));

INSTANTIATE_TEST_SUITE_P(
    PostgreSQL, MspRuleTest,
    ::testing::Values(
        RuleCase{Pg("Cluster.metadata"), "[buf.validate.field] { required: true }"},
        RuleCase{Pg("Cluster.status"), "[quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{Pg("ConnectionPoolerConfig.max_pool_size"), Int64("lte: 12800 gte: 5")},
        RuleCase{Pg("ClusterSpec.description"),
                 "[buf.validate.field] { string { max_len: 256 } } [quorix.field_behavior]: "
                 "IMMUTABLE"},
        RuleCase{Pg("ClusterSpec.network_id"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{Pg("ClusterSpec.backup"), "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{Pg("Endpoints.public_read_only"), "[quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{Pg("ConfigSpec.version"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{Pg("ConfigSpec.template"), "[buf.validate.field] { required: true }"},
        RuleCase{Pg("BootstrapSpec.user_name"), NameRules("user_name", "User name")},
        RuleCase{Pg("BootstrapSpec.db_name"), NameRules("db_name", "Database name")},
        RuleCase{Pg("BootstrapSpec.user_password"),
                 "[quorix.field_behavior]: INPUT_ONLY [quorix.sensitive]: true"},
        RuleCase{Pg("BackupSpec.retention_policy"), ""},
        RuleCase{
            Pg("GetClusterRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "postgresql" })"},
        RuleCase{
            Pg("ListClustersRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "project" })"},
        RuleCase{
            Pg("CreateClusterRequest.metadata"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })"},
        RuleCase{
            Pg("RestoreClusterRequest.source_cluster_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "postgresql" })"},
        RuleCase{Pg("RestoreClusterRequest.recovery_time"), ""},
        RuleCase{Pg("DeleteClusterRequest.id"), R"([quorix.vrid] { resource: "postgresql" })"},
        RuleCase{Pg("UpdateClusterRequest.metadata"), "[buf.validate.field] { required: true }"},
        RuleCase{Pg("Backup.id"), ""},
        RuleCase{Pg("GetBackupRequest.backup_id"), "[buf.validate.field] { required: true }"},
        RuleCase{
            Pg("ListBackupsRequest.parent_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "project" })"},
        RuleCase{
            Pg("DeleteBackupRequest.cluster_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "postgresql" })"}));

std::string Mlflow(const char* name) { return std::string("quorix.msp.mlflow.v1alpha1.") + name; }

INSTANTIATE_TEST_SUITE_P(
    MLflow, MspRuleTest,
    ::testing::Values(
        RuleCase{Mlflow("ClusterSpec.admin_password"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: INPUT_ONLY "
                 "[quorix.sensitive]: true"},
        RuleCase{
            Mlflow("ClusterSpec.service_account_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "serviceaccount" })"},
        RuleCase{
            Mlflow("ClusterSpec.network_id"),
            R"([buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE [quorix.vrid] { resource: "vpcnetwork" })"},
        RuleCase{Mlflow("ClusterSpec.size"), "[quorix.field_behavior]: NON_EMPTY_DEFAULT"},
        RuleCase{Mlflow("ClusterSpec.storage_bucket_name"), ""},
        RuleCase{Mlflow("Cluster.status"), "[quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{Mlflow("GetClusterRequest.id"),
                 R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "mlflow" })"},
        RuleCase{Mlflow("GetClusterByNameRequest.parent_id"),
                 "[buf.validate.field] { required: true }"},
        RuleCase{Mlflow("ListClustersResponse.items"), "[buf.validate.field] { required: true }"},
        RuleCase{
            Mlflow("CreateClusterRequest"),
            R"x([buf.validate.message] { cel { id: "metadata.parent_id" message: "metadata.parent_id should not be empty" expression: "has(this.metadata.parent_id)" } cel { id: "metadata.name" message: "metadata.name should not be empty" expression: "has(this.metadata.name)" } })x"},
        RuleCase{
            Mlflow("StartClusterRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "mlflow" })"}));

INSTANTIATE_TEST_SUITE_P(
    Common, MspRuleTest,
    ::testing::Values(RuleCase{"quorix.msp.v1alpha1.ListRequest.page_size", Int64("gte: 0")},
                      RuleCase{"quorix.msp.v1alpha1.UpdateVersionRequest.version",
                               "[buf.validate.field] { required: true }"},
                      RuleCase{"quorix.msp.v1alpha1.resource.Template.status",
                               "[quorix.field_behavior]: OUTPUT_ONLY"},
                      RuleCase{"quorix.msp.v1alpha1.resource.Template.spec",
                               "[buf.validate.field] { required: true }"},
                      RuleCase{"quorix.msp.v1alpha1.resource.PresetDetails.gpu_count", ""},
                      RuleCase{"quorix.msp.v1alpha1.resource.Range.min", ""},
                      RuleCase{"quorix.msp.v1alpha1.resource.Range.value",
                               "[buf.validate.field] { required: true }"},
                      RuleCase{"quorix.msp.v1alpha1.resource.HostSpec.count",
                               "[buf.validate.field] { required: true }"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
