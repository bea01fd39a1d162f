// The key-management schema as the registry holds it after start-up: quorix.kms.v1 with
// its symmetric and asymmetric keys and their cryptographic services, and the
// content-free files of quorix.kms.v1 and quorix.kms.v1alpha1. The figures are the
// schema's own; a mismatch means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/kms/v1/asymmetric_key.pb.h"
#include "quorix/kms/v1/key_state.pb.h"
#include "quorix/kms/v1/symmetric_key.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace kms = quorix::kms::v1;
using ::testing::ElementsAre;
using textformat::EnumText;

constexpr char kValidate[] = "buf/validate/validate.proto";
constexpr char kAnnotations[] = "quorix/annotations.proto";
constexpr char kMetadata[] = "quorix/common/v1/metadata.proto";
constexpr char kOperation[] = "quorix/common/v1/operation.proto";
constexpr char kDuration[] = "google/protobuf/duration.proto";
constexpr char kTimestamp[] = "google/protobuf/timestamp.proto";

TEST(KmsSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.kms.v1"), (Census{.files = 9,
                                                      .content_free_files = 2,
                                                      .messages = 37,
                                                      .enums = 3,
                                                      .services = 4,
                                                      .methods = 23}));
  EXPECT_EQ(CensusOfPackage("quorix.kms.v1alpha1"), (Census{.files = 7, .content_free_files = 7}));
}

class KmsFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(KmsFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kms, KmsFileTest,
    ::testing::Values(
        FileCase{"quorix/kms/v1/asymmetric_crypto_service.proto",
                 {kValidate, kAnnotations},
                 {"AsymmetricSignHashRequest", "AsymmetricSignHashResponse",
                  "AsymmetricGetPublicKeyRequest", "AsymmetricGetPublicKeyResponse",
                  "AsymmetricDecryptRequest", "AsymmetricDecryptResponse"},
                 {},
                 {.files = 1, .messages = 6, .services = 1, .methods = 3}},
        FileCase{"quorix/kms/v1/key_state.proto", {}, {}, {"KeyState"}, {.files = 1, .enums = 1}},
        FileCase{"quorix/kms/v1/asymmetric_key.proto",
                 {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/kms/v1/key_state.proto"},
                 {"AsymmetricKey", "AsymmetricKeySpec", "AsymmetricKeyStatus"},
                 {"AsymmetricAlgorithm"},
                 {.files = 1, .messages = 3, .enums = 1}},
        FileCase{
            "quorix/kms/v1/asymmetric_key_service.proto",
            {kValidate, kDuration, kAnnotations, kMetadata, kOperation,
             "quorix/kms/v1/asymmetric_key.proto"},
            {"CreateAsymmetricKeyRequest", "UpdateAsymmetricKeyRequest", "GetAsymmetricKeyRequest",
             "GetAsymmetricKeyByNameRequest", "ListAsymmetricKeysRequest",
             "ListAsymmetricKeysResponse", "DeleteAsymmetricKeyRequest",
             "UpdateAsymmetricKeyDeletionDelayRequest", "UndeleteAsymmetricKeyRequest"},
            {},
            {.files = 1, .messages = 9, .services = 1, .methods = 8}},
        FileCase{"quorix/kms/v1/symmetric_key.proto",
                 {kValidate, kDuration, kTimestamp, kAnnotations, kMetadata,
                  "quorix/kms/v1/key_state.proto"},
                 {"SymmetricKey", "SymmetricKeySpec", "SymmetricKeyStatus"},
                 {"SymmetricAlgorithm"},
                 {.files = 1, .messages = 3, .enums = 1}},
        FileCase{"quorix/kms/v1/symmetric_crypto_service.proto",
                 {kValidate, kAnnotations, "quorix/kms/v1/symmetric_key.proto"},
                 {"SymmetricEncryptRequest", "SymmetricEncryptResponse", "SymmetricDecryptRequest",
                  "SymmetricDecryptResponse", "GenerateDataKeyRequest", "GenerateDataKeyResponse"},
                 {},
                 {.files = 1, .messages = 6, .services = 1, .methods = 3}},
        FileCase{
            "quorix/kms/v1/symmetric_key_service.proto",
            {kValidate, kDuration, kAnnotations, kMetadata, kOperation,
             "quorix/kms/v1/symmetric_key.proto"},
            {"CreateSymmetricKeyRequest", "UpdateSymmetricKeyRequest", "GetSymmetricKeyRequest",
             "GetSymmetricKeyByNameRequest", "ListSymmetricKeysRequest",
             "ListSymmetricKeysResponse", "RotateSymmetricKeyRequest", "DeleteSymmetricKeyRequest",
             "UpdateSymmetricKeyDeletionDelayRequest", "UndeleteSymmetricKeyRequest"},
            {},
            {.files = 1, .messages = 10, .services = 1, .methods = 9}}));

TEST(KmsSchemaTest, ContentFreeFiles) {
  ExpectContentFree("quorix/kms/v1/import_parameters.proto", "quorix.kms.v1");
  ExpectContentFree("quorix/kms/v1/key_import.proto", "quorix.kms.v1");
  for (const char* name :
       {"asymmetric_crypto_service", "asymmetric_key", "asymmetric_key_service", "key_state",
        "symmetric_crypto_service", "symmetric_key", "symmetric_key_service"}) {
    ExpectContentFree(std::string("quorix/kms/v1alpha1/") + name + ".proto", "quorix.kms.v1alpha1");
  }
}

class KmsServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(KmsServiceTest, LabelAndMethodsInOrder) { ExpectService(GetParam()); }

constexpr char kOp[] = " quorix.common.v1.Operation";

INSTANTIATE_TEST_SUITE_P(
    Kms, KmsServiceTest,
    ::testing::Values(
        ServiceCase{
            "quorix.kms.v1.SymmetricKeyService",
            "cpl.kms",
            {std::string("Create(CreateSymmetricKeyRequest)") + kOp,
             std::string("Update(UpdateSymmetricKeyRequest)") + kOp,
             std::string("Rotate(RotateSymmetricKeyRequest)") + kOp,
             "Get(GetSymmetricKeyRequest) SymmetricKey",
             "GetByName(GetSymmetricKeyByNameRequest) SymmetricKey",
             "List(ListSymmetricKeysRequest) ListSymmetricKeysResponse",
             std::string("Delete(DeleteSymmetricKeyRequest)") + kOp,
             std::string("UpdateDeletionDelay(UpdateSymmetricKeyDeletionDelayRequest)") + kOp,
             std::string("Undelete(UndeleteSymmetricKeyRequest)") + kOp}},
        ServiceCase{"quorix.kms.v1.SymmetricCryptoService",
                    "dpl.kms",
                    {"Encrypt(SymmetricEncryptRequest) SymmetricEncryptResponse",
                     "Decrypt(SymmetricDecryptRequest) SymmetricDecryptResponse",
                     "GenerateDataKey(GenerateDataKeyRequest) GenerateDataKeyResponse"}},
        ServiceCase{
            "quorix.kms.v1.AsymmetricKeyService",
            "cpl.kms",
            {std::string("Create(CreateAsymmetricKeyRequest)") + kOp,
             std::string("Update(UpdateAsymmetricKeyRequest)") + kOp,
             "Get(GetAsymmetricKeyRequest) AsymmetricKey",
             "GetByName(GetAsymmetricKeyByNameRequest) AsymmetricKey",
             "List(ListAsymmetricKeysRequest) ListAsymmetricKeysResponse",
             std::string("Delete(DeleteAsymmetricKeyRequest)") + kOp,
             std::string("UpdateDeletionDelay(UpdateAsymmetricKeyDeletionDelayRequest)") + kOp,
             std::string("Undelete(UndeleteAsymmetricKeyRequest)") + kOp}},
        ServiceCase{"quorix.kms.v1.AsymmetricCryptoService",
                    "dpl.kms",
                    {"SignHash(AsymmetricSignHashRequest) AsymmetricSignHashResponse",
                     "GetPublicKey(AsymmetricGetPublicKeyRequest) AsymmetricGetPublicKeyResponse",
                     "Decrypt(AsymmetricDecryptRequest) AsymmetricDecryptResponse"}}));

// Number 2 of SymmetricAlgorithm is reserved: AES_256 is 3, and 2 prints as its number.
TEST(KmsSchemaTest, EnumNumbering) {
  EXPECT_EQ(EnumText(kms::AES_256), "AES_256");
  EXPECT_EQ(static_cast<int>(kms::AES_256), 3);
  EXPECT_EQ(EnumText(static_cast<kms::SymmetricAlgorithm>(2)), "2");
  const auto* symmetric = kms::SymmetricAlgorithm_descriptor();
  EXPECT_EQ(symmetric->value_count(), 3);
  ASSERT_EQ(symmetric->reserved_range_count(), 1);
  EXPECT_EQ(symmetric->reserved_range(0)->start, 2);
  EXPECT_EQ(symmetric->reserved_range(0)->end, 2);
  EXPECT_EQ(kms::AsymmetricAlgorithm_descriptor()->value_count(), 4);
  EXPECT_EQ(EnumText(kms::RSA_4096_ENC_OAEP_SHA_256), "RSA_4096_ENC_OAEP_SHA_256");
  EXPECT_EQ(EnumText(static_cast<kms::AsymmetricAlgorithm>(4)), "4");
  EXPECT_EQ(EnumText(kms::PENDING_IMPORT), "PENDING_IMPORT");
  EXPECT_EQ(kms::KeyState_descriptor()->value_count(), 4);
}

struct RuleCase {
  std::string element;  // a field, message or oneof
  std::string options;  // its options in one-line text form
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.element; }

class KmsRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(KmsRuleTest, AsTheSchemaWritesThem) {
  EXPECT_EQ(OptionsText(GetParam().element), GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(
    Kms, KmsRuleTest,
    ::testing::Values(
        RuleCase{"quorix.kms.v1.SymmetricKey.metadata",
                 R"([quorix.vrid] { parent_resource: "project" })"},
        RuleCase{"quorix.kms.v1.SymmetricKeySpec.description",
                 "[buf.validate.field] { string { max_bytes: 1024 } }"},
        RuleCase{"quorix.kms.v1.SymmetricKeySpec.algorithm",
                 "[buf.validate.field] { enum { defined_only: true } required: true } "
                 "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{"quorix.kms.v1.SymmetricKeySpec.rotation_period",
                 "[buf.validate.field] { duration { lte { seconds: 315360000 } gte { seconds: "
                 "86400 } } } [quorix.field_behavior]: NON_EMPTY_DEFAULT"},
        RuleCase{"quorix.kms.v1.UpdateSymmetricKeyDeletionDelayRequest.deletion_delay",
                 "[buf.validate.field] { duration { lte { seconds: 2592000 } gte { seconds: "
                 "86400 } } required: true }"},
        RuleCase{"quorix.kms.v1.UpdateAsymmetricKeyDeletionDelayRequest.deletion_delay",
                 "[buf.validate.field] { duration { lte { seconds: 2592000 } gte { seconds: "
                 "86400 } } required: true }"},
        RuleCase{
            "quorix.kms.v1.CreateSymmetricKeyRequest.metadata",
            R"([buf.validate.field] { required: true } [quorix.vrid] { parent_resource: "project" })"},
        RuleCase{
            "quorix.kms.v1.GetSymmetricKeyRequest.id",
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "kmssymkey" })"},
        RuleCase{
            "quorix.kms.v1.ListAsymmetricKeysRequest.parent_id",
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "project" })"},
        RuleCase{
            "quorix.kms.v1.UndeleteAsymmetricKeyRequest.id",
            R"([buf.validate.field] { required: true } [quorix.vrid] { resource: "kmsasymkey" })"},
        RuleCase{"quorix.kms.v1.UndeleteAsymmetricKeyRequest.name", ""},
        RuleCase{"quorix.kms.v1.AsymmetricKeySpec.description",
                 "[buf.validate.field] { string { max_bytes: 1024 } }"},
        RuleCase{"quorix.kms.v1.AsymmetricKeySpec.algorithm",
                 "[buf.validate.field] { enum { defined_only: true } required: true } "
                 "[quorix.field_behavior]: IMMUTABLE"},
        RuleCase{"quorix.kms.v1.GenerateDataKeyRequest.data_key_spec",
                 "[buf.validate.field] { enum { defined_only: true } required: true }"},
        RuleCase{"quorix.kms.v1.SymmetricEncryptRequest.key_id",
                 "[buf.validate.field] { required: true }"},
        RuleCase{"quorix.kms.v1.AsymmetricSignHashRequest.hash",
                 "[buf.validate.field] { required: true } [quorix.sensitive]: true"},
        RuleCase{"quorix.kms.v1.AsymmetricDecryptRequest.ciphertext",
                 "[buf.validate.field] { bytes { len: 512 } required: true } "
                 "[quorix.sensitive]: true"},
        RuleCase{"quorix.kms.v1.AsymmetricGetPublicKeyResponse.public_key", ""}));

TEST(KmsSchemaTest, SensitiveFieldsAreTheCryptoPayloads) {
  EXPECT_THAT(SensitiveFields("quorix.kms.v1"),
              ElementsAre("quorix.kms.v1.AsymmetricSignHashRequest.hash",
                          "quorix.kms.v1.AsymmetricSignHashResponse.signature",
                          "quorix.kms.v1.AsymmetricDecryptRequest.ciphertext",
                          "quorix.kms.v1.AsymmetricDecryptResponse.plaintext",
                          "quorix.kms.v1.SymmetricEncryptRequest.aad_context",
                          "quorix.kms.v1.SymmetricEncryptRequest.plaintext",
                          "quorix.kms.v1.SymmetricEncryptResponse.ciphertext",
                          "quorix.kms.v1.SymmetricDecryptRequest.aad_context",
                          "quorix.kms.v1.SymmetricDecryptRequest.ciphertext",
                          "quorix.kms.v1.SymmetricDecryptResponse.plaintext",
                          "quorix.kms.v1.GenerateDataKeyRequest.aad_context",
                          "quorix.kms.v1.GenerateDataKeyResponse.data_key_plaintext",
                          "quorix.kms.v1.GenerateDataKeyResponse.data_key_ciphertext"));
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
