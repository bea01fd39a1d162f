// The secrets-store schema (quorix.keepcask.v1) as the registry holds it after start-up:
// secrets, their versions and the payloads of versions, with the numbering, presence and
// oneofs that the commands and the AI workloads rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";
constexpr char kOperation[] = "quorix/common/v1/operation.proto";
constexpr char kTimestamp[] = "google/protobuf/timestamp.proto";

TEST(KeepcaskSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.keepcask.v1"),
            (Census{.files = 6, .messages = 25, .enums = 2, .services = 3, .methods = 14}));
}

class KeepcaskFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(KeepcaskFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Keepcask, KeepcaskFileTest,
    ::testing::Values(
        FileCase{"quorix/keepcask/v1/payload.proto",
                 {kValidate, kAnnotations},
                 {"Payload"},
                 {},
                 {.files = 1, .messages = 1}},
        FileCase{
            "quorix/keepcask/v1/payload_service.proto",
            {kValidate, kAnnotations, "quorix/keepcask/v1/payload.proto"},
            {"GetPayloadRequest", "GetPayloadByKeyRequest", "SecretPayload", "SecretPayloadEntry"},
            {},
            {.files = 1, .messages = 4, .services = 1, .methods = 2}},
        FileCase{"quorix/keepcask/v1/secret.proto",
                 {kTimestamp, kAnnotations, kMetadata, "quorix/keepcask/v1/secret_version.proto"},
                 {"Secret", "SecretSpec", "SecretStatus"},
                 {},
                 {.files = 1, .messages = 3, .enums = 1}},
        FileCase{
            "quorix/keepcask/v1/secret_service.proto",
            {kValidate, kAnnotations, kMetadata, kOperation, "quorix/keepcask/v1/secret.proto"},
            {"CreateSecretRequest", "UpdateSecretRequest", "GetSecretRequest",
             "GetSecretByNameRequest", "ListSecretsRequest", "ListSecretsResponse",
             "DeleteSecretRequest", "UndeleteSecretRequest"},
            {},
            {.files = 1, .messages = 8, .services = 1, .methods = 7}},
        FileCase{
            "quorix/keepcask/v1/secret_version.proto",
            {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/keepcask/v1/payload.proto"},
            {"SecretVersion", "SecretVersionSpec", "SecretVersionStatus"},
            {},
            {.files = 1, .messages = 3, .enums = 1}},
        FileCase{"quorix/keepcask/v1/secret_version_service.proto",
                 {kValidate, kAnnotations, kMetadata, kOperation,
                  "quorix/keepcask/v1/secret_version.proto"},
                 {"CreateSecretVersionRequest", "GetSecretVersionRequest",
                  "ListSecretVersionsRequest", "ListSecretVersionsResponse",
                  "DeleteSecretVersionRequest", "UndeleteSecretVersionRequest"},
                 {},
                 {.files = 1, .messages = 6, .services = 1, .methods = 5}}));

class KeepcaskServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(KeepcaskServiceTest, LabelAndMethodsInOrder) { ExpectService(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Keepcask, KeepcaskServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.keepcask.v1.PayloadService",
                    "dpl.keepcask",
                    {"Get(GetPayloadRequest) SecretPayload",
                     "GetByKey(GetPayloadByKeyRequest) SecretPayloadEntry"}},
        ServiceCase{"quorix.keepcask.v1.SecretService",
                    "cpl.keepcask",
                    {"Create(CreateSecretRequest) quorix.common.v1.Operation",
                     "Update(UpdateSecretRequest) quorix.common.v1.Operation",
                     "Get(GetSecretRequest) Secret", "GetByName(GetSecretByNameRequest) Secret",
                     "List(ListSecretsRequest) ListSecretsResponse",
                     "Delete(DeleteSecretRequest) quorix.common.v1.Operation",
                     "Undelete(UndeleteSecretRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.keepcask.v1.SecretVersionService",
                    "cpl.keepcask",
                    {"Create(CreateSecretVersionRequest) quorix.common.v1.Operation",
                     "Get(GetSecretVersionRequest) SecretVersion",
                     "List(ListSecretVersionsRequest) ListSecretVersionsResponse",
                     "Delete(DeleteSecretVersionRequest) quorix.common.v1.Operation",
                     "Undelete(UndeleteSecretVersionRequest) quorix.common.v1.Operation"}}));

// Numbers that the schema leaves out or reserves, and the oneofs of the package.
TEST(KeepcaskSchemaTest, NumberingPresenceAndOneofs) {
  EXPECT_THAT(FieldNumbers("quorix.keepcask.v1.Payload"), ElementsAre(1, 12, 13));
  EXPECT_THAT(OneofMembers("quorix.keepcask.v1.Payload.payload"),
              ElementsAre("string_value", "binary_value"));
  EXPECT_THAT(FieldNumbers("quorix.keepcask.v1.SecretSpec"), ElementsAre(1, 3, 4));
  EXPECT_THAT(OneofMembers("quorix.keepcask.v1.SecretSpec._primary_version_id"),
              ElementsAre("primary_version_id"));
  EXPECT_THAT(FieldNumbers("quorix.keepcask.v1.ListSecretsResponse"), ElementsAre(2, 3));
  EXPECT_THAT(FieldNumbers("quorix.keepcask.v1.ListSecretVersionsResponse"), ElementsAre(2, 3));
  EXPECT_THAT(ReservedNumbers("quorix.keepcask.v1.GetSecretByNameRequest"), ElementsAre(3));
  EXPECT_THAT(ReservedNumbers("quorix.keepcask.v1.SecretSpec"), IsEmpty());
  EXPECT_THAT(FieldNumbers("quorix.keepcask.v1.UndeleteSecretVersionRequest"), ElementsAre(1));
}

struct RuleCase {
  std::string element;
  std::string options;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class KeepcaskRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(KeepcaskRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

constexpr char kPageSize[] =
    "[buf.validate.field] { int64 { lte: 1000 gte: 0 } ignore: IGNORE_IF_ZERO_VALUE }";

INSTANTIATE_TEST_SUITE_P(
    Keepcask, KeepcaskRuleTest,
    ::testing::Values(
        RuleCase{"quorix.keepcask.v1.Payload.key",
                 "[buf.validate.field] { required: true } [quorix.sensitive]: true"},
        RuleCase{"quorix.keepcask.v1.Payload.string_value",
                 "[buf.validate.field] { string { min_len: 1 max_len: 65536 } } "
                 "[quorix.sensitive]: true"},
        RuleCase{"quorix.keepcask.v1.Payload.binary_value",
                 "[buf.validate.field] { bytes { min_len: 1 max_len: 65536 } } "
                 "[quorix.sensitive]: true"},
        RuleCase{"quorix.keepcask.v1.Payload.payload", "[buf.validate.oneof] { required: true }"},
        RuleCase{"quorix.keepcask.v1.GetPayloadRequest.secret_id", ""},
        RuleCase{"quorix.keepcask.v1.GetPayloadRequest.version_id",
                 "[quorix.field_behavior]: NON_EMPTY_DEFAULT"},
        RuleCase{"quorix.keepcask.v1.GetPayloadByKeyRequest.key",
                 "[buf.validate.field] { required: true }"},
        RuleCase{"quorix.keepcask.v1.Secret.metadata",
                 R"([quorix.vrid] { parent_resource: "project" })"},
        RuleCase{"quorix.keepcask.v1.Secret.status", "[quorix.field_behavior]: OUTPUT_ONLY"},
        RuleCase{
            "quorix.keepcask.v1.SecretSpec.primary_version_id",
            R"([quorix.field_behavior]: NON_EMPTY_DEFAULT [quorix.vrid] { resource: "kcsecver" })"},
        RuleCase{"quorix.keepcask.v1.SecretSpec.secret_version",
                 "[quorix.field_behavior]: INPUT_ONLY [quorix.field_behavior]: IMMUTABLE"},
        RuleCase{"quorix.keepcask.v1.SecretStatus.effective_kms_key_id",
                 R"([quorix.vrid] { resource: "kmssymkey" })"},
        RuleCase{"quorix.keepcask.v1.GetSecretRequest.id",
                 R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "kcsec" })"},
        RuleCase{"quorix.keepcask.v1.ListSecretsRequest.page_size", kPageSize},
        RuleCase{"quorix.keepcask.v1.ListSecretVersionsRequest.page_size", kPageSize},
        RuleCase{"quorix.keepcask.v1.ListSecretVersionsRequest.parent_id",
                 "[buf.validate.field] { required: true }"},
        RuleCase{"quorix.keepcask.v1.SecretVersion", "[quorix.resource_behavior]: UNNAMED"},
        RuleCase{"quorix.keepcask.v1.SecretVersion.metadata", ""},
        RuleCase{"quorix.keepcask.v1.SecretVersionSpec.description",
                 "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{"quorix.keepcask.v1.SecretVersionSpec.payload",
                 "[buf.validate.field] { required: true } [quorix.field_behavior]: INPUT_ONLY "
                 "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{"quorix.keepcask.v1.SecretVersionSpec.set_primary",
                 "[quorix.field_behavior]: INPUT_ONLY"},
        RuleCase{"quorix.keepcask.v1.CreateSecretVersionRequest.metadata", ""}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
