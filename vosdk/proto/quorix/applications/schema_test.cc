// The applications schema as the registry holds it after start-up: the VM application
// container definitions, the VM application templates and the Kubernetes releases of
// quorix.applications.v1alpha1, and the content-free files of v1, v1alpha1 and v2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";

std::string File(const char* name) {
  return std::string("quorix/applications/v1alpha1/") + name + ".proto";
}

TEST(ApplicationsSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.applications.v1alpha1"), (Census{.files = 7,
                                                                     .content_free_files = 2,
                                                                     .messages = 44,
                                                                     .map_entries = 1,
                                                                     .enums = 8,
                                                                     .services = 2,
                                                                     .methods = 7}));
  EXPECT_EQ(CensusOfPackage("quorix.applications.v1"),
            (Census{.files = 4, .content_free_files = 4}));
  EXPECT_EQ(CensusOfPackage("quorix.applications.v2"),
            (Census{.files = 3, .content_free_files = 3}));
}

class ApplicationsFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ApplicationsFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Applications, ApplicationsFileTest,
    ::testing::Values(
        FileCase{File("vmapp"),
                 {kValidate, kAnnotations},
                 {"ContainerDefinition", "EnvironmentVariable", "BootDisk", "DiskMount",
                  "FilesystemMount", "StorageBucketMount", "ExternalS3Mount"},
                 {},
                 {.files = 1, .messages = 11, .enums = 5}},
        FileCase{
            File("vmapp_template"),
            {kValidate, kAnnotations, File("vmapp"), kMetadata},
            {"VmAppTemplate", "VmAppTemplateSpec", "ContainerTemplateDefinition", "TemplateInput",
             "VmAppTemplateStatus", "TemplateInputField", "SupportedPlatform"},
            {},
            {.files = 1, .messages = 21, .enums = 2}},
        FileCase{
            File("vmapp_template_service"),
            {kValidate, kAnnotations, File("vmapp_template")},
            {"GetVmAppTemplateRequest", "ListVmAppTemplatesRequest", "ListVmAppTemplatesResponse"},
            {},
            {.files = 1, .messages = 3, .services = 1, .methods = 2}},
        FileCase{File("k8s_release"),
                 {kValidate, kAnnotations, kMetadata},
                 {"K8sRelease", "K8sReleaseSpec", "K8sReleaseStatus"},
                 {},
                 {.files = 1, .messages = 3, .map_entries = 1, .enums = 1}},
        FileCase{File("k8s_release_service"),
                 {kValidate, kAnnotations, File("k8s_release"), kMetadata,
                  "quorix/common/v1/operation.proto"},
                 {"GetK8sReleaseRequest", "ListK8sReleasesRequest", "CreateK8sReleaseRequest",
                  "UpdateK8sReleaseRequest", "DeleteK8sReleaseRequest", "ListK8sReleasesResponse"},
                 {},
                 {.files = 1, .messages = 6, .services = 1, .methods = 5}}));

TEST(ApplicationsSchemaTest, Services) {
  ExpectService({"quorix.applications.v1alpha1.VmAppTemplateService",
                 "apps.msp",
                 {"Get(GetVmAppTemplateRequest) VmAppTemplate",
                  "List(ListVmAppTemplatesRequest) ListVmAppTemplatesResponse"}});
  ExpectService({"quorix.applications.v1alpha1.K8sReleaseService",
                 "deployment-manager.mkt",
                 {"Get(GetK8sReleaseRequest) K8sRelease",
                  "List(ListK8sReleasesRequest) ListK8sReleasesResponse",
                  "Create(CreateK8sReleaseRequest) quorix.common.v1.Operation",
                  "Update(UpdateK8sReleaseRequest) quorix.common.v1.Operation",
                  "Delete(DeleteK8sReleaseRequest) quorix.common.v1.Operation"}});
}

TEST(ApplicationsSchemaTest, NumberingNestingAndOneofs) {
  const std::string a = "quorix.applications.v1alpha1.";
  EXPECT_THAT(
      FieldNumbers(a + "ContainerDefinition"),
      ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22, 30, 31, 40, 41, 42));
  EXPECT_THAT(OneofMembers(a + "ContainerDefinition.gpu"), ElementsAre("gpu_count", "all_gpus"));
  EXPECT_THAT(OneofMembers(a + "ContainerDefinition._max_attempts"), ElementsAre("max_attempts"));
  EXPECT_THAT(FieldNumbers(a + "ContainerDefinition.Volume"),
              ElementsAre(1, 2, 3, 10, 11, 12, 13, 14));
  EXPECT_THAT(OneofMembers(a + "ContainerDefinition.Volume.storage"),
              ElementsAre("boot_disk", "disk", "filesystem", "storage_bucket", "external_s3"));
  EXPECT_THAT(FieldNumbers(a + "EnvironmentVariable"), ElementsAre(1, 10, 11));
  EXPECT_THAT(FieldNumbers(a + "DiskMount"), ElementsAre(1, 3));
  EXPECT_THAT(FieldNumbers(a + "ExternalS3Mount"), ElementsAre(1, 2, 3, 4, 5, 6, 7));
  EXPECT_EQ(Pool().FindFieldByName(a + "ExternalS3Mount.mode")->enum_type()->full_name(),
            a + "StorageBucketMount.Mode");
  EXPECT_THAT(FieldNumbers(a + "BootDisk"), IsEmpty());
  // The input kinds are nested in this order, IntegerUnitInput before IntegerInput.
  const auto* input = Pool().FindMessageTypeByName(a + "TemplateInput");
  ASSERT_NE(input, nullptr);
  std::vector<std::string> nested;
  for (int i = 0; i < input->nested_type_count(); ++i)
    nested.push_back(input->nested_type(i)->name());
  EXPECT_THAT(nested, ElementsAre("StringInput", "EnumStringInput", "IntegerUnitInput",
                                  "IntegerInput", "BooleanInput", "TextContentInput",
                                  "EnvironmentVariablesInput", "HuggingFaceTokenInput",
                                  "DockerRegistryCredentialsInput", "ServiceAccountMirrorInput"));
  EXPECT_THAT(FieldNumbers(a + "TemplateInput"),
              ElementsAre(1, 2, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19));
  EXPECT_THAT(FieldNumbers(a + "VmAppTemplateSpec"), ElementsAre(1, 1000));
  EXPECT_THAT(FieldNumbers(a + "ListVmAppTemplatesRequest"), ElementsAre(1, 2, 3, 4, 5, 7, 1000));
  EXPECT_THAT(FieldNumbers(a + "SupportedPlatform"), ElementsAre(1, 10));
  EXPECT_THAT(FieldNumbers(a + "ContainerTemplateDefinition.SubstitutionOperation"),
              ElementsAre(1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 21));
  EXPECT_THAT(OneofMembers(a + "ContainerTemplateDefinition.SubstitutionOperation.value"),
              ElementsAre("environment_variable", "sensitive_environment_variable", "image",
                          "shm_size_bytes", "container_command", "container_user", "image_tag"));
  const auto* condition =
      Pool().FindMessageTypeByName(a + "ContainerTemplateDefinition.SubstitutionCondition");
  ASSERT_NE(condition, nullptr);
  std::vector<int> optional;
  for (int i = 0; i < condition->field_count(); ++i) {
    if (condition->field(i)->has_optional_keyword())
      optional.push_back(condition->field(i)->number());
  }
  EXPECT_THAT(optional, ElementsAre(5, 6, 7, 8, 10));
  const auto* states = Pool().FindEnumTypeByName(a + "K8sReleaseStatus.State");
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->FindValueByNumber(0)->name(), "UNSPECIFIED");
  EXPECT_EQ(states->FindValueByNumber(5)->name(), "INSTALLING");
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class ApplicationsRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ApplicationsRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

std::string A(const char* name) { return std::string("quorix.applications.v1alpha1.") + name; }

constexpr char kRequired[] = "[buf.validate.field] { required: true }";
constexpr char kOneofRequired[] = "[buf.validate.oneof] { required: true }";
constexpr char kEnvPattern[] =
    R"([buf.validate.field] { string { pattern: "^[a-zA-Z_][a-zA-Z0-9_]*$" } })";

INSTANTIATE_TEST_SUITE_P(
    Containers, ApplicationsRuleTest,
    ::testing::Values(
        RuleCase{A("ContainerDefinition.name"),
                 R"([buf.validate.field] { string { pattern: "^[a-zA-Z0-9._-]{1,60}$" } })"},
        RuleCase{A("ContainerDefinition.image"), kRequired},
        RuleCase{A("ContainerDefinition.shm_size_bytes"),
                 "[buf.validate.field] { int64 { gte: 0 } }"},
        RuleCase{A("ContainerDefinition.runtime_user"),
                 "[quorix.field_behavior]: MEANINGFUL_EMPTY_VALUE"},
        RuleCase{A("ContainerDefinition.working_dir"),
                 "[buf.validate.field] { string { max_len: 128 } }"},
        RuleCase{A("ContainerDefinition.gpu"), ""},
        RuleCase{A("ContainerDefinition.registry_username"), ""},
        RuleCase{A("ContainerDefinition.registry_password"), "[quorix.sensitive]: true"},
        RuleCase{A("ContainerDefinition.User.uid"),
                 "[buf.validate.field] { int64 { lte: 4294967295 gte: 0 } }"},
        RuleCase{A("ContainerDefinition.User.gid"),
                 "[buf.validate.field] { int64 { lte: 4294967295 gte: 0 } }"},
        RuleCase{A("ContainerDefinition.Port.port"),
                 "[buf.validate.field] { int32 { lte: 65535 gte: 1 } required: true }"},
        RuleCase{A("ContainerDefinition.Port.host_port"),
                 "[buf.validate.field] { int32 { lte: 65535 gte: 0 } }"},
        RuleCase{A("ContainerDefinition.Port.endpoint_name"),
                 "[buf.validate.field] { string { max_len: 64 } }"},
        RuleCase{A("ContainerDefinition.Volume.id"),
                 R"([buf.validate.field] { string { pattern: "^[a-zA-Z0-9._-]{1,64}$" } })"},
        RuleCase{A("ContainerDefinition.Volume.mount_path"), kRequired},
        RuleCase{A("ContainerDefinition.Volume.description"),
                 "[buf.validate.field] { string { max_len: 128 } }"},
        RuleCase{A("ContainerDefinition.Volume.storage"), ""},
        RuleCase{A("ContainerDefinition.InjectedFile.content"), "[quorix.sensitive]: true"},
        RuleCase{
            A("EnvironmentVariable.key"),
            R"([buf.validate.field] { string { pattern: "^[a-zA-Z_][a-zA-Z0-9_]*$" } required: true })"},
        RuleCase{A("EnvironmentVariable.data"), kOneofRequired},
        RuleCase{A("EnvironmentVariable.value"), ""},
        RuleCase{A("EnvironmentVariable.sensitive_value"), "[quorix.sensitive]: true"},
        RuleCase{
            A("DiskMount.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "computedisk" })"},
        RuleCase{A("DiskMount.mode"), kRequired},
        RuleCase{
            A("FilesystemMount.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "computefilesystem" })"},
        RuleCase{
            A("StorageBucketMount.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "storagebucket" })"},
        RuleCase{A("ExternalS3Mount.access_key_id"),
                 "[buf.validate.field] { required: true } [quorix.sensitive]: true"},
        RuleCase{A("ExternalS3Mount.secret_access_key"),
                 "[buf.validate.field] { required: true } [quorix.sensitive]: true"},
        RuleCase{A("ExternalS3Mount.session_token"), "[quorix.sensitive]: true"},
        RuleCase{A("ExternalS3Mount.mode"), kRequired}, RuleCase{A("ExternalS3Mount.region"), ""}));

INSTANTIATE_TEST_SUITE_P(
    Templates, ApplicationsRuleTest,
    ::testing::Values(
        RuleCase{A("VmAppTemplate.status"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{A("VmAppTemplateSpec.definition"), ""},
        RuleCase{A("VmAppTemplateSpec.kind"), "[quorix.field_behavior]: NON_EMPTY_DEFAULT"},
        RuleCase{A("ContainerTemplateDefinition.Substitution.container_name"), kRequired},
        RuleCase{A("ContainerTemplateDefinition.Substitution.operations"),
                 "[buf.validate.field] { repeated { min_items: 1 } required: true }"},
        RuleCase{A("ContainerTemplateDefinition.SubstitutionOperation.action"), kOneofRequired},
        RuleCase{A("ContainerTemplateDefinition.SubstitutionOperation.value"), kOneofRequired},
        RuleCase{A("ContainerTemplateDefinition.SubstitutionOperation.environment_variable"),
                 kEnvPattern},
        RuleCase{
            A("ContainerTemplateDefinition.SubstitutionOperation.sensitive_environment_variable"),
            kEnvPattern},
        RuleCase{A("ContainerTemplateDefinition.SubstitutionOperation.image_tag"), ""},
        RuleCase{
            A("TemplateInput.id"),
            R"([buf.validate.field] { string { pattern: "^[a-z0-9_.]{1,64}$" } required: true })"},
        RuleCase{A("TemplateInput.input"), kOneofRequired},
        RuleCase{A("TemplateInput.StringInput.name"), kRequired},
        RuleCase{A("TemplateInput.StringInput.sensitive"), ""},
        RuleCase{A("TemplateInput.EnumStringInput.options"), kRequired},
        RuleCase{A("TemplateInput.IntegerUnitInput.name"), kRequired},
        RuleCase{A("TemplateInput.BooleanInput.view_type"), kRequired},
        RuleCase{A("TemplateInput.HuggingFaceTokenInput.name"), ""},
        RuleCase{A("TemplateInput.DockerRegistryCredentialsInput.name"), ""},
        RuleCase{A("TemplateInputField.type"), kRequired},
        RuleCase{A("SupportedPlatform.id"), kRequired},
        RuleCase{A("ListVmAppTemplatesRequest.parent_id"), ""},
        RuleCase{A("ListVmAppTemplatesRequest.search"),
                 "[buf.validate.field] { string { max_len: 256 } }"},
        RuleCase{A("ListVmAppTemplatesRequest.categories"),
                 "[buf.validate.field] { repeated { max_items: 5 } }"}));

INSTANTIATE_TEST_SUITE_P(
    Releases, ApplicationsRuleTest,
    ::testing::Values(
        RuleCase{A("K8sRelease"), "[quorix.resource_behavior]: UNNAMED"},
        RuleCase{A("K8sRelease.status"), "[quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{A("K8sReleaseSpec.cluster_id"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{A("K8sReleaseSpec.application_name"),
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{A("K8sReleaseSpec.values"),
                 "[quorix.field_behavior]: INPUT_ONLY [quorix.sensitive]: true"},
        RuleCase{A("K8sReleaseSpec.set"),
                 "[quorix.field_behavior]: INPUT_ONLY [quorix.sensitive]: true"},
        RuleCase{
            A("GetK8sReleaseRequest.id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "applicationrelease" })"},
        RuleCase{
            A("ListK8sReleasesRequest.cluster_id"),
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "mk8scluster" })"},
        RuleCase{A("ListK8sReleasesRequest.filter"), ""},
        RuleCase{A("CreateK8sReleaseRequest.metadata"),
                 R"([quorix.vrid] { parent_resource: "project" })"},
        RuleCase{A("UpdateK8sReleaseRequest.spec"), ""}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
