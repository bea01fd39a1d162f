// What the log sanitizer does to the object storage messages: which messages
// it can change at all, and the sanitised form of messages in which the parts that matter
// are set. Only the secrets of data-transfer credentials are hidden: in v1 the secret part
// of an access key or storage account, in the alpha API both parts of either key.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using schema_testing::ExpectSanitizes;
using schema_testing::SanitizeCase;
using schema_testing::SanitizedMessages;

TEST(StorageSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.storage.v1", &count),
            (std::set<std::string>{
                "Transfer", "TransferSpec", "TransferSource", "TransferSource.QuorixProvider",
                "TransferSource.S3CompatibleProvider", "TransferSource.AzureBlobStorageProvider",
                "TransferDestination", "TransferDestination.QuorixProvider",
                "TransferDestination.S3CompatibleProvider", "TransferCredentialsAccessKey",
                "TransferCredentialsAzureStorageAccount", "ListTransfersResponse",
                "CreateTransferRequest", "UpdateTransferRequest"}));
  EXPECT_EQ(count, 76);
  EXPECT_EQ(
      SanitizedMessages("quorix.storage.v1alpha1", &count),
      (std::set<std::string>{
          "Transfer", "TransferSpec", "TransferSpec.SourceBucket", "TransferSpec.DestinationBucket",
          "TransferSpec.BucketCredentials", "TransferSpec.BucketCredentials.CredentialsAccessKey",
          "TransferSpec.BucketCredentials.AzureAccessKey", "ListTransfersResponse",
          "CreateTransferRequest", "UpdateTransferRequest"}));
  EXPECT_EQ(count, 24);
}

class StorageSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(StorageSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

constexpr char kKey[] = R"(access_key { access_key_id: "AKID1" secret_access_key: "s3cr3t" })";
constexpr char kHiddenKey[] =
    R"(access_key { access_key_id: "AKID1" secret_access_key: "**HIDDEN**" })";

// A v1 spec from an S3-compatible source with an access key into a bucket of the platform
// with another key; `hidden` gives the form with both secrets hidden.
std::string V1Spec(bool hidden) {
  std::string secret1 = hidden ? "**HIDDEN**" : "one";
  std::string secret2 = hidden ? "**HIDDEN**" : "two";
  return R"(source { s3_compatible { endpoint: "https://s3.example.com" region: "us-east-1"
              bucket_name: "src" access_key { access_key_id: "AKID1" secret_access_key: ")" +
         secret1 + R"(" } } prefix: "in/" }
            destination { quorix { region: "eu-north1" bucket_name: "dst"
              access_key { access_key_id: "AKID2" secret_access_key: ")" +
         secret2 + R"(" } } prefix: "out/" }
            after_n_empty_iterations { empty_iterations_threshold: 3 }
            overwrite_strategy: IF_NEWER)";
}

// An alpha spec with an access key on the source and an Azure key on the destination.
std::string AlphaSpec(bool hidden) {
  auto h = [&](const char* clear) {
    return hidden ? std::string("**HIDDEN**") : std::string(clear);
  };
  return R"(source { endpoint: "https://s3.example.com" bucket_name: "src" region: "r"
              credentials { access_key { access_key_id: ")" +
         h("AKID1") + R"(" secret_access_key: ")" + h("one") + R"(" } }
              limiters { bandwidth_bytes_per_second: 1000 } }
            destination { bucket_name: "dst"
              credentials { azure_access_key { account_name: ")" +
         h("acct") + R"(" access_key: ")" + h("two") + R"(" } } }
            infinite {} overwrite_strategy: ALWAYS)";
}

INSTANTIATE_TEST_SUITE_P(
    StorageV1, StorageSanitizeTable,
    ::testing::Values(
        SanitizeCase{"AccessKeySecretHidden", "quorix.storage.v1.TransferCredentialsAccessKey",
                     R"(access_key_id: "AKID1" secret_access_key: "s3cr3t")",
                     R"(access_key_id: "AKID1" secret_access_key: "**HIDDEN**")"},
        SanitizeCase{"EmptySecretHiddenToo", "quorix.storage.v1.TransferCredentialsAccessKey",
                     R"(access_key_id: "AKID1")",
                     R"(access_key_id: "AKID1" secret_access_key: "**HIDDEN**")"},
        SanitizeCase{"StorageAccountKeyHidden",
                     "quorix.storage.v1.TransferCredentialsAzureStorageAccount",
                     R"(account_name: "acct" access_key: "k")",
                     R"(account_name: "acct" access_key: "**HIDDEN**")"},
        SanitizeCase{"TransferBothEnds", "quorix.storage.v1.Transfer",
                     R"(metadata { parent_id: "project-e00a" } spec { )" + V1Spec(false) +
                         R"( } status { state: ACTIVE error { origin: SOURCE code: "c" } })",
                     R"(metadata { parent_id: "project-e00a" } spec { )" + V1Spec(true) +
                         R"( } status { state: ACTIVE error { origin: SOURCE code: "c" } })"},
        SanitizeCase{"SourceQuorixKey", "quorix.storage.v1.TransferSource",
                     std::string("quorix { region: \"r\" bucket_name: \"b\" ") + kKey + " }",
                     std::string("quorix { region: \"r\" bucket_name: \"b\" ") + kHiddenKey + " }"},
        SanitizeCase{"SourceAzureAccount", "quorix.storage.v1.TransferSource",
                     R"(azure_blob_storage { endpoint: "https://a.example.com" container_name: "c"
                          azure_storage_account { account_name: "acct" access_key: "k" } })",
                     R"(azure_blob_storage { endpoint: "https://a.example.com" container_name: "c"
                          azure_storage_account { account_name: "acct" access_key: "**HIDDEN**" } })"},
        SanitizeCase{
            "AnonymousSourceUnchanged", "quorix.storage.v1.TransferSource",
            R"(s3_compatible { endpoint: "e" region: "r" bucket_name: "b" anonymous {} })",
            R"(s3_compatible { endpoint: "e" region: "r" bucket_name: "b" anonymous {} })"},
        SanitizeCase{"ProviderWithoutCredentialsUnchanged", "quorix.storage.v1.TransferSource",
                     R"(quorix {} prefix: "p")", R"(quorix {} prefix: "p")"},
        SanitizeCase{"DestinationS3Key", "quorix.storage.v1.TransferDestination",
                     std::string("s3_compatible { endpoint: \"e\" ") + kKey + " }",
                     std::string("s3_compatible { endpoint: \"e\" ") + kHiddenKey + " }"},
        SanitizeCase{"ListItemByItem", "quorix.storage.v1.ListTransfersResponse",
                     "items { spec { " + V1Spec(false) +
                         " } } items { metadata { name: \"t\" } } "
                         "items { spec { " +
                         V1Spec(false) + " } } next_page_token: \"p2\"",
                     "items { spec { " + V1Spec(true) +
                         " } } items { metadata { name: \"t\" } } "
                         "items { spec { " +
                         V1Spec(true) + " } } next_page_token: \"p2\""},
        SanitizeCase{"CreateRequest", "quorix.storage.v1.CreateTransferRequest",
                     "spec { " + V1Spec(false) + " }", "spec { " + V1Spec(true) + " }"},
        SanitizeCase{"UpdateRequest", "quorix.storage.v1.UpdateTransferRequest",
                     "metadata { id: \"storagetransfer-e00a\" } spec { " + V1Spec(false) + " }",
                     "metadata { id: \"storagetransfer-e00a\" } spec { " + V1Spec(true) + " }"},
        SanitizeCase{"CreateRequestWithoutSpecUnchanged", "quorix.storage.v1.CreateTransferRequest",
                     R"(metadata { name: "t" })", R"(metadata { name: "t" })"}));

// Messages without a sanitizer pass through it unchanged.
INSTANTIATE_TEST_SUITE_P(
    StorageUnmarked, StorageSanitizeTable,
    ::testing::Values(
        SanitizeCase{"Bucket", "quorix.storage.v1.Bucket",
                     R"(metadata { name: "b" } spec { bucket_policy { rules { paths: "*"
                          roles: "storage.viewer" anonymous {} } } }
                        status { state: ACTIVE counters { storage_class: STANDARD } })",
                     R"(metadata { name: "b" } spec { bucket_policy { rules { paths: "*"
                          roles: "storage.viewer" anonymous {} } } }
                        status { state: ACTIVE counters { storage_class: STANDARD } })"},
        SanitizeCase{"IterationHistory", "quorix.storage.v1.GetIterationHistoryResponse",
                     R"(iterations { sequence_number: 1 error { message: "m" } })",
                     R"(iterations { sequence_number: 1 error { message: "m" } })"},
        SanitizeCase{"AlphaIterationHistory", "quorix.storage.v1alpha1.GetIterationHistoryResponse",
                     R"(iterations { sequence_number: 1 error: "e" } next_page_token: "p")",
                     R"(iterations { sequence_number: 1 error: "e" } next_page_token: "p")"}));

INSTANTIATE_TEST_SUITE_P(
    StorageV1alpha1, StorageSanitizeTable,
    ::testing::Values(
        SanitizeCase{"BothPartsOfAnAccessKey",
                     "quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey",
                     R"(access_key_id: "AKID1" secret_access_key: "s")",
                     R"(access_key_id: "**HIDDEN**" secret_access_key: "**HIDDEN**")"},
        SanitizeCase{"EmptyKeyIdHiddenToo",
                     "quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey",
                     "", R"(access_key_id: "**HIDDEN**" secret_access_key: "**HIDDEN**")"},
        SanitizeCase{"BothPartsOfAnAzureKey",
                     "quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey",
                     R"(account_name: "acct" access_key: "k")",
                     R"(account_name: "**HIDDEN**" access_key: "**HIDDEN**")"},
        SanitizeCase{"TransferBothEnds", "quorix.storage.v1alpha1.Transfer",
                     R"(metadata { name: "t" } spec { )" + AlphaSpec(false) +
                         R"( } status { state: STOPPED error: "e" })",
                     R"(metadata { name: "t" } spec { )" + AlphaSpec(true) +
                         R"( } status { state: STOPPED error: "e" })"},
        SanitizeCase{"AnonymousCredentialsUnchanged", "quorix.storage.v1alpha1.TransferSpec",
                     R"(source { credentials { anonymous {} } } destination { credentials {} })",
                     R"(source { credentials { anonymous {} } } destination { credentials {} })"},
        SanitizeCase{"SpecWithoutBucketsUnchanged", "quorix.storage.v1alpha1.TransferSpec",
                     R"(after_one_iteration {} overwrite_strategy: NEVER)",
                     R"(after_one_iteration {} overwrite_strategy: NEVER)"},
        SanitizeCase{"ListItemByItem", "quorix.storage.v1alpha1.ListTransfersResponse",
                     "items { spec { " + AlphaSpec(false) + " } } items { spec { " +
                         AlphaSpec(false) + " } } next_page_token: \"p\"",
                     "items { spec { " + AlphaSpec(true) + " } } items { spec { " +
                         AlphaSpec(true) + " } } next_page_token: \"p\""},
        SanitizeCase{"UpdateRequestWithoutSpecUnchanged",
                     "quorix.storage.v1alpha1.UpdateTransferRequest", R"(metadata { id: "x" })",
                     R"(metadata { id: "x" })"},
        SanitizeCase{"CreateRequest", "quorix.storage.v1alpha1.CreateTransferRequest",
                     "spec { " + AlphaSpec(false) + " }", "spec { " + AlphaSpec(true) + " }"}));

}  // namespace
}  // namespace vosdk::proto
