// What the log sanitizer does to the key-management messages: only the messages of the
// two cryptographic services can change, and in them every plaintext, ciphertext,
// signature, hash, data key and additional authenticated data becomes the 10 bytes
// "**HIDDEN**", empty values too, while key IDs and settings stay readable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/log.h"
#include "quorix/kms/v1/asymmetric_crypto_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KmsSanitizers, ExactlyTheCryptoMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.kms.v1", &count),
            (std::set<std::string>{"SymmetricEncryptRequest", "SymmetricEncryptResponse",
                                   "SymmetricDecryptRequest", "SymmetricDecryptResponse",
                                   "GenerateDataKeyRequest", "GenerateDataKeyResponse",
                                   "AsymmetricSignHashRequest", "AsymmetricSignHashResponse",
                                   "AsymmetricDecryptRequest", "AsymmetricDecryptResponse"}));
  EXPECT_EQ(count, 37);
}

class KmsSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(KmsSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

constexpr char kKms[] = "quorix.kms.v1.";
std::string Kms(const char* name) { return std::string(kKms) + name; }

INSTANTIATE_TEST_SUITE_P(
    Symmetric, KmsSanitizeTable,
    ::testing::Values(
        SanitizeCase{
            "EncryptRequest", Kms("SymmetricEncryptRequest"),
            R"(key_id: "kmssymkey-e00a" aad_context: "ctx" plaintext: "secret data")",
            R"(key_id: "kmssymkey-e00a" aad_context: "**HIDDEN**" plaintext: "**HIDDEN**")"},
        SanitizeCase{"EmptyEncryptRequestHiddenToo", Kms("SymmetricEncryptRequest"), "",
                     R"(aad_context: "**HIDDEN**" plaintext: "**HIDDEN**")"},
        SanitizeCase{"EncryptResponse", Kms("SymmetricEncryptResponse"),
                     R"(key_id: "k" ciphertext: "\001\002\003")",
                     R"(key_id: "k" ciphertext: "**HIDDEN**")"},
        SanitizeCase{"DecryptRequest", Kms("SymmetricDecryptRequest"),
                     R"(key_id: "k" aad_context: "a" ciphertext: "c")",
                     R"(key_id: "k" aad_context: "**HIDDEN**" ciphertext: "**HIDDEN**")"},
        SanitizeCase{"DecryptResponse", Kms("SymmetricDecryptResponse"),
                     R"(key_id: "k" plaintext: "p")", R"(key_id: "k" plaintext: "**HIDDEN**")"},
        SanitizeCase{"GenerateDataKeyRequestKeepsSettings", Kms("GenerateDataKeyRequest"),
                     R"(key_id: "k" aad_context: "a" data_key_spec: AES_256 skip_plaintext: true)",
                     R"(key_id: "k" aad_context: "**HIDDEN**" data_key_spec: AES_256
                        skip_plaintext: true)"},
        SanitizeCase{"GenerateDataKeyResponse", Kms("GenerateDataKeyResponse"),
                     R"(key_id: "k" data_key_plaintext: "dk" data_key_ciphertext: "edk")",
                     R"(key_id: "k" data_key_plaintext: "**HIDDEN**"
                        data_key_ciphertext: "**HIDDEN**")"}));

INSTANTIATE_TEST_SUITE_P(
    Asymmetric, KmsSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SignHashRequest", Kms("AsymmetricSignHashRequest"),
                     R"(key_id: "kmsasymkey-e00a" hash: "\x9f\x86\xd0\x81")",
                     R"(key_id: "kmsasymkey-e00a" hash: "**HIDDEN**")"},
        SanitizeCase{"EmptyHashHiddenToo", Kms("AsymmetricSignHashRequest"), R"(key_id: "k")",
                     R"(key_id: "k" hash: "**HIDDEN**")"},
        SanitizeCase{"SignHashResponse", Kms("AsymmetricSignHashResponse"),
                     R"(key_id: "k" signature: "sig")", R"(key_id: "k" signature: "**HIDDEN**")"},
        SanitizeCase{"DecryptRequest", Kms("AsymmetricDecryptRequest"),
                     R"(key_id: "k" ciphertext: "c")", R"(key_id: "k" ciphertext: "**HIDDEN**")"},
        SanitizeCase{"DecryptResponse", Kms("AsymmetricDecryptResponse"),
                     R"(key_id: "k" plaintext: "p")", R"(key_id: "k" plaintext: "**HIDDEN**")"},
        // The public half of a key is not secret, and is logged in full.
        SanitizeCase{"PublicKeyInFull", Kms("AsymmetricGetPublicKeyResponse"),
                     R"(key_id: "k" public_key: "-----BEGIN PUBLIC KEY-----")",
                     R"(key_id: "k" public_key: "-----BEGIN PUBLIC KEY-----")"}));

INSTANTIATE_TEST_SUITE_P(Keys, KmsSanitizeTable,
                         ::testing::Values(SanitizeCase{"SymmetricKeyUnchanged",
                                                        Kms("SymmetricKey"),
                                                        R"(metadata { id: "kmssymkey-e00a" }
                                      spec { description: "d" algorithm: AES_128 })",
                                                        R"(metadata { id: "kmssymkey-e00a" }
                                      spec { description: "d" algorithm: AES_128 })"}));

TEST(KmsSanitizers, LogShowsTheMaskedCopyAndLeavesTheResponse) {
  quorix::kms::v1::GenerateDataKeyResponse response;
  response.set_key_id("kmssymkey-e00a");
  response.set_data_key_plaintext("pa55key");
  response.set_data_key_ciphertext("wrapped");
  const std::string before = response.SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc response", {{"data", LogValue(&response)}});

  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("kmssymkey-e00a"));
  EXPECT_THAT(handler->Lines()[0], HasSubstr("**HIDDEN**"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("pa55key")));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("wrapped")));
  EXPECT_EQ(response.SerializeAsString(), before);
}

TEST(KmsSanitizers, NullMessageLogsAsNull) {
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  const quorix::kms::v1::AsymmetricDecryptResponse* none = nullptr;
  quorix::log::Logger(handler).Debug("grpc response", {{"data", LogValue(none)}});
  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("<nil>"));
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
