// The object storage schema as the registry holds it after start-up: quorix.storage.v1
// (buckets with their policies and lifecycle rules, inventories, data transfers) and the
// deprecated transfer API quorix.storage.v1alpha1. The figures, names and rules are the
// schema's own; a mismatch means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::ValuesIn;

constexpr const char* kPackages[] = {"quorix.storage.v1", "quorix.storage.v1alpha1"};

// A message's or field's name below "quorix.storage." ("v1.BucketSpec.cors").
std::string Short(const std::string& full_name) {
  return full_name.substr(std::string_view("quorix.storage.").size());
}

constexpr CensusCase kPackageCensus[] = {
    {"quorix.storage.v1",
     {.files = 13,
      .content_free_files = 1,
      .messages = 76,
      .enums = 21,
      .services = 3,
      .methods = 24}},
    {"quorix.storage.v1alpha1",
     {.files = 4,
      .content_free_files = 2,
      .messages = 24,
      .enums = 4,
      .services = 1,
      .methods = 9}},
};
INSTANTIATE_TEST_SUITE_P(Storage, SchemaPackageCensusTest, ValuesIn(kPackageCensus));

constexpr CensusCase kFileCensus[] = {
    {"quorix/storage/v1/base.proto", {.files = 1, .enums = 2}},
    {"quorix/storage/v1/bucket.proto", {.files = 1, .messages = 6, .enums = 6}},
    {"quorix/storage/v1/bucket_counters.proto", {.files = 1, .messages = 3}},
    {"quorix/storage/v1/bucket_policy.proto", {.files = 1, .messages = 3}},
    {"quorix/storage/v1/bucket_service.proto",
     {.files = 1, .messages = 12, .services = 1, .methods = 9}},
    {"quorix/storage/v1/cors.proto", {.files = 1, .messages = 2}},
    {"quorix/storage/v1/insecure_endpoint.proto", {.files = 1, .messages = 1, .enums = 1}},
    {"quorix/storage/v1/inventory.proto", {.files = 1, .messages = 3, .enums = 4}},
    {"quorix/storage/v1/inventory_service.proto",
     {.files = 1, .messages = 6, .services = 1, .methods = 6}},
    {"quorix/storage/v1/lifecycle.proto", {.files = 1, .messages = 11, .enums = 3}},
    {"quorix/storage/v1/s3_events.proto", kContentFree},
    {"quorix/storage/v1/transfer.proto", {.files = 1, .messages = 19, .enums = 5}},
    {"quorix/storage/v1/transfer_service.proto",
     {.files = 1, .messages = 10, .services = 1, .methods = 9}},
    {"quorix/storage/v1alpha1/cache.proto", kContentFree},
    {"quorix/storage/v1alpha1/cache_service.proto", kContentFree},
    {"quorix/storage/v1alpha1/transfer.proto", {.files = 1, .messages = 14, .enums = 4}},
    {"quorix/storage/v1alpha1/transfer_service.proto",
     {.files = 1, .messages = 10, .services = 1, .methods = 9}},
};
INSTANTIATE_TEST_SUITE_P(Storage, SchemaFileCensusTest, ValuesIn(kFileCensus));

constexpr ContentFreeCase kContentFreeFiles[] = {
    {"quorix/storage/v1/s3_events.proto", "quorix.storage.v1"},
    {"quorix/storage/v1alpha1/cache.proto", "quorix.storage.v1alpha1"},
    {"quorix/storage/v1alpha1/cache_service.proto", "quorix.storage.v1alpha1"},
};
INSTANTIATE_TEST_SUITE_P(Storage, SchemaContentFreeFileTest, ValuesIn(kContentFreeFiles));

constexpr FileShape kFileShapes[] = {
    {"quorix/storage/v1/base.proto", {}, {}, {"StorageClass", "VersioningPolicy"}, {}},
    {"quorix/storage/v1/bucket.proto",
     {"buf/validate/validate.proto", "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/storage/v1/base.proto",
      "quorix/storage/v1/bucket_counters.proto", "quorix/storage/v1/bucket_policy.proto",
      "quorix/storage/v1/cors.proto", "quorix/storage/v1/insecure_endpoint.proto",
      "quorix/storage/v1/lifecycle.proto"},
     {"Bucket", "BucketSpec", "BucketStatus", "LastAccessConfiguration"},
     {"BucketSpec.ObjectAuditLogging", "BucketStatus.State", "BucketStatus.SuspensionState",
      "BucketStatus.BucketType", "LastAccessConfiguration.Condition.Type",
      "LastAccessConfiguration.Condition.Method"},
     {}},
    {"quorix/storage/v1/bucket_counters.proto",
     {"quorix/storage/v1/base.proto"},
     {"BucketCounters", "CurrentBucketCounters", "NonCurrentBucketCounters"},
     {},
     {}},
    {"quorix/storage/v1/bucket_policy.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto"},
     {"BucketPolicy"},
     {},
     {}},
    {"quorix/storage/v1/bucket_service.proto",
     {"buf/validate/validate.proto", "google/protobuf/duration.proto",
      "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
      "quorix/storage/v1/bucket.proto"},
     {"GetBucketRequest", "GetBucketByNameRequest", "CreateBucketRequest", "UpdateBucketRequest",
      "DeleteBucketRequest", "PurgeBucketRequest", "UndeleteBucketRequest", "ListBucketsRequest",
      "ListBucketsResponse", "ListBucketsWithFilterRequest", "ListBucketsWithFilterResponse"},
     {},
     {"BucketService"}},
    {"quorix/storage/v1/cors.proto",
     {"buf/validate/validate.proto"},
     {"CORSConfiguration", "CORSRule"},
     {},
     {}},
    {"quorix/storage/v1/insecure_endpoint.proto",
     {},
     {"InsecureEndpoint"},
     {"InsecureEndpoint.Mode"},
     {}},
    {"quorix/storage/v1/inventory.proto",
     {"buf/validate/validate.proto", "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto"},
     {"Inventory", "InventorySpec", "InventoryStatus"},
     {"InventorySpec.OutputFormat", "InventorySpec.OptionalField", "InventorySpec.Schedule",
      "InventoryStatus.Error"},
     {}},
    {"quorix/storage/v1/inventory_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/storage/v1/inventory.proto"},
     {"GetInventoryRequest", "ListInventoriesRequest", "ListInventoriesResponse",
      "CreateInventoryRequest", "UpdateInventoryRequest", "DeleteInventoryRequest"},
     {},
     {"InventoryService"}},
    {"quorix/storage/v1/lifecycle.proto",
     {"buf/validate/validate.proto", "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/storage/v1/base.proto"},
     {"LifecycleConfiguration", "LifecycleRule", "LifecycleFilter", "LifecycleAccessFilter",
      "LifecycleExpiration", "LifecycleNoncurrentVersionExpiration",
      "LifecycleAbortIncompleteMultipartUpload", "LifecycleTransition",
      "LifecycleNoncurrentVersionTransition"},
     {"LifecycleRule.Status", "LifecycleAccessFilter.Condition.Type",
      "LifecycleAccessFilter.Condition.Method"},
     {}},
    {"quorix/storage/v1/transfer.proto",
     {"buf/validate/validate.proto", "google/protobuf/duration.proto",
      "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto"},
     {"Transfer", "TransferSpec", "TransferSource", "TransferDestination",
      "TransferCredentialsAnonymous", "TransferCredentialsAccessKey",
      "TransferCredentialsAzureStorageAccount", "TransferStatus", "TransferIteration",
      "TransferError"},
     {"TransferSpec.OverwriteStrategy", "TransferStatus.State", "TransferStatus.SuspensionState",
      "TransferIteration.State", "TransferError.Origin"},
     {}},
    {"quorix/storage/v1/transfer_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/storage/v1/transfer.proto"},
     {"GetTransferRequest", "ListTransfersRequest", "ListTransfersResponse",
      "CreateTransferRequest", "UpdateTransferRequest", "StopTransferRequest",
      "ResumeTransferRequest", "DeleteTransferRequest", "GetIterationHistoryRequest",
      "GetIterationHistoryResponse"},
     {},
     {"TransferService"}},
    {"quorix/storage/v1alpha1/transfer.proto",
     {"buf/validate/validate.proto", "google/protobuf/duration.proto",
      "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto"},
     {"Transfer", "TransferSpec", "TransferStatus", "TransferIteration"},
     {"TransferSpec.OverwriteStrategy", "TransferStatus.State", "TransferStatus.SuspensionState",
      "TransferIteration.State"},
     {}},
    {"quorix/storage/v1alpha1/transfer_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/storage/v1alpha1/transfer.proto"},
     {"GetTransferRequest", "ListTransfersRequest", "ListTransfersResponse",
      "CreateTransferRequest", "UpdateTransferRequest", "StopTransferRequest",
      "ResumeTransferRequest", "DeleteTransferRequest", "GetIterationHistoryRequest",
      "GetIterationHistoryResponse"},
     {},
     {"TransferService"}},
};
INSTANTIATE_TEST_SUITE_P(Storage, SchemaFileShapeTest, ValuesIn(kFileShapes));

INSTANTIATE_TEST_SUITE_P(
    Storage, SchemaServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.storage.v1.BucketService",
                    "cpl.storage",
                    {"Get(GetBucketRequest) Bucket", "GetByName(GetBucketByNameRequest) Bucket",
                     "List(ListBucketsRequest) ListBucketsResponse",
                     "ListWithFilter(ListBucketsWithFilterRequest) ListBucketsWithFilterResponse",
                     "Create(CreateBucketRequest) quorix.common.v1.Operation",
                     "Update(UpdateBucketRequest) quorix.common.v1.Operation",
                     "Delete(DeleteBucketRequest) quorix.common.v1.Operation",
                     "Purge(PurgeBucketRequest) quorix.common.v1.Operation",
                     "Undelete(UndeleteBucketRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.storage.v1.InventoryService",
                    "cpl.storage",
                    {"Get(GetInventoryRequest) Inventory",
                     "GetByName(quorix.common.v1.GetByNameRequest) Inventory",
                     "List(ListInventoriesRequest) ListInventoriesResponse",
                     "Create(CreateInventoryRequest) quorix.common.v1.Operation",
                     "Update(UpdateInventoryRequest) quorix.common.v1.Operation",
                     "Delete(DeleteInventoryRequest) quorix.common.v1.Operation"}},
        ServiceCase{
            "quorix.storage.v1.TransferService",
            "transfer.storage",
            {"Get(GetTransferRequest) Transfer",
             "GetByName(quorix.common.v1.GetByNameRequest) Transfer",
             "List(ListTransfersRequest) ListTransfersResponse",
             "Create(CreateTransferRequest) quorix.common.v1.Operation",
             "Update(UpdateTransferRequest) quorix.common.v1.Operation",
             "Stop(StopTransferRequest) quorix.common.v1.Operation",
             "Resume(ResumeTransferRequest) quorix.common.v1.Operation",
             "Delete(DeleteTransferRequest) quorix.common.v1.Operation",
             "GetIterationHistory(GetIterationHistoryRequest) GetIterationHistoryResponse"}},
        ServiceCase{"quorix.storage.v1alpha1.TransferService",
                    "transfer.storage",
                    {"Get(GetTransferRequest) Transfer",
                     "GetByName(quorix.common.v1.GetByNameRequest) Transfer",
                     "List(ListTransfersRequest) ListTransfersResponse",
                     "Create(CreateTransferRequest) quorix.common.v1.Operation",
                     "Update(UpdateTransferRequest) quorix.common.v1.Operation",
                     "Stop(StopTransferRequest) quorix.common.v1.Operation",
                     "Resume(ResumeTransferRequest) quorix.common.v1.Operation",
                     "Delete(DeleteTransferRequest) quorix.common.v1.Operation",
                     "GetIterationHistory(GetIterationHistoryRequest) GetIterationHistoryResponse"},
                    {},
                    "Data Transfer v1alpha1 API is deprecated. Please use the v1 API instead. All "
                    "existing transfers remain accessible through the v1 API."}));

// The deprecation of the alpha transfer service, with its date and command-line wording.
TEST(StorageSchemaTest, AlphaTransferServiceDeprecation) {
  const pb::ServiceDescriptor* service =
      Pool().FindServiceByName("quorix.storage.v1alpha1.TransferService");
  ASSERT_NE(service, nullptr);
  const quorix::DeprecationDetails& d =
      service->options().GetExtension(quorix::service_deprecation_details);
  EXPECT_EQ(d.effective_at(), "2026-06-01");
  EXPECT_EQ(d.description_cli(),
            "Please use the 'storage transfer' command instead. All existing transfers remain "
            "accessible through the new command.");
  EXPECT_FALSE(service->file()->options().deprecated()) << "the service is, its files are not";
}

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped.
constexpr OrderCase kDeclarationOrders[] = {
    {"quorix.storage.v1.BucketSpec", {2, 4, 5, 8, 9, 11, 12, 13, 30, 15}},
    {"quorix.storage.v1.BucketStatus", {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}},
    {"quorix.storage.v1.BucketPolicy.Rule", {1, 2, 4, 5}},
    {"quorix.storage.v1.NonCurrentBucketCounters", {1, 2, 3, 4}},
    {"quorix.storage.v1.LifecycleTransition", {1, 2, 4, 3}},
    {"quorix.storage.v1.GetBucketByNameRequest", {1, 2}},
    {"quorix.storage.v1.DeleteBucketRequest", {1, 3, 4}},
    {"quorix.storage.v1.TransferSpec", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"quorix.storage.v1.TransferSource", {1, 2, 3, 4}},
    {"quorix.storage.v1.TransferDestination", {1, 2, 3}},
    {"quorix.storage.v1alpha1.TransferSpec", {1, 2, 3, 4, 5, 6, 7}},
    {"quorix.storage.v1alpha1.TransferSpec.SourceBucket", {1, 2, 3, 6, 4, 5}},
    {"quorix.storage.v1alpha1.TransferSpec.DestinationBucket", {1, 3, 2, 10, 11}},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey", {2, 1}},
    {"quorix.storage.v1alpha1.TransferIteration", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
};
INSTANTIATE_TEST_SUITE_P(Storage, SchemaDeclarationOrderTest, ValuesIn(kDeclarationOrders));

// The numbers the schema reserves, and the fields with explicit presence: nothing else.
TEST(StorageSchemaTest, ReservationsAndExplicitPresence) {
  std::map<std::string, std::vector<int>> reserved;
  std::set<std::string> optional;
  for (const char* package : kPackages) {
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      EXPECT_EQ(message->reserved_name_count(), 0) << message->full_name();
      for (int i = 0; i < message->reserved_range_count(); ++i) {
        for (int n = message->reserved_range(i)->start; n < message->reserved_range(i)->end; ++n) {
          reserved[Short(message->full_name())].push_back(n);
        }
      }
      for (int i = 0; i < message->field_count(); ++i) {
        EXPECT_FALSE(message->field(i)->has_json_name()) << message->field(i)->full_name();
        if (message->field(i)->has_optional_keyword())
          optional.insert(Short(message->field(i)->full_name()));
      }
    }
  }
  EXPECT_EQ(reserved, (std::map<std::string, std::vector<int>>{
                          {"v1.BucketSpec", {3, 10, 14}},
                          {"v1.BucketPolicy.Rule", {3}},
                          {"v1.GetBucketRequest", {2}},
                          {"v1.GetBucketByNameRequest", {3}},
                          {"v1.DeleteBucketRequest", {2}},
                          {"v1.ListBucketsRequest", {5}},
                      }));
  EXPECT_EQ(optional, (std::set<std::string>{
                          "v1.CORSRule.id", "v1.CORSRule.max_age_seconds",
                          "v1.LifecycleNoncurrentVersionExpiration.newer_noncurrent_versions",
                          "v1.LifecycleNoncurrentVersionTransition.newer_noncurrent_versions"}));
}

// Only buckets and inventories carry a message option: their names are fixed at creation.
TEST(StorageSchemaTest, ResourceBehaviours) {
  std::map<std::string, std::string> got;
  for (const char* package : kPackages) {
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      const pb::MessageOptions& o = message->options();
      if (o.ByteSizeLong() == 0) continue;
      std::string text;
      for (int i = 0; i < o.ExtensionSize(quorix::resource_behavior); ++i) {
        text += quorix::ResourceBehavior_Name(o.GetExtension(quorix::resource_behavior, i));
      }
      got[Short(message->full_name())] = text;
    }
  }
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"v1.Bucket", "IMMUTABLE_NAME"},
                                                     {"v1.Inventory", "IMMUTABLE_NAME"}}));
}

TEST(StorageSchemaTest, Oneofs) {
  std::map<std::string, std::string> got;
  for (const char* package : kPackages) {
    for (const pb::OneofDescriptor* oneof : OneofsOfPackage(package)) {
      got[Short(oneof->full_name())] = OneofText(*oneof, /*member_types=*/false);
    }
  }
  EXPECT_EQ(
      got,
      (std::map<std::string, std::string>{
          {"v1.BucketSpec.bucket_type", "optional IMMUTABLE: filesystem_bucket"},
          {"v1.BucketPolicy.Rule.subject", "optional: group_id anonymous"},
          {"v1.LifecycleExpiration.expired_with", "optional: date days"},
          {"v1.LifecycleTransition.transited_with", "optional: date days days_since_last_access"},
          {"v1.DeleteBucketRequest.purge", "optional: purge_at ttl"},
          {"v1.TransferSpec.stop_condition",
           "required: after_one_iteration after_n_empty_iterations infinite"},
          {"v1.TransferSource.provider",
           "required IMMUTABLE: quorix s3_compatible azure_blob_storage"},
          {"v1.TransferSource.QuorixProvider.credentials", "required: anonymous access_key"},
          {"v1.TransferSource.S3CompatibleProvider.credentials", "required: anonymous access_key"},
          {"v1.TransferSource.AzureBlobStorageProvider.credentials",
           "required: anonymous azure_storage_account"},
          {"v1.TransferDestination.provider", "required IMMUTABLE: quorix s3_compatible"},
          {"v1.TransferDestination.QuorixProvider.credentials", "required: access_key"},
          {"v1.TransferDestination.S3CompatibleProvider.credentials",
           "required: anonymous access_key"},
          {"v1alpha1.TransferSpec.stop_condition",
           "required: after_one_iteration after_n_empty_iterations infinite"},
          {"v1alpha1.TransferSpec.BucketCredentials.credentials",
           "required: anonymous access_key azure_access_key"},
      }));
}

// The two method lists are packed repeated enums on the wire.
TEST(StorageSchemaTest, MethodListsArePacked) {
  for (const char* field : {"quorix.storage.v1.LastAccessConfiguration.Condition.methods",
                            "quorix.storage.v1.LifecycleAccessFilter.Condition.methods"}) {
    ASSERT_NE(Field(field), nullptr);
    EXPECT_TRUE(Field(field)->is_packed()) << field;
    EXPECT_EQ(Field(field)->type(), pb::FieldDescriptor::TYPE_ENUM) << field;
  }
}

// The one CEL rule of the layer's storage files, on the two permission fields.
TEST(StorageSchemaTest, CelRules) {
  const std::string permissions = Cel("file_permissions", "must be valid file permissions",
                                      "this == '' || this.matches('^[0-7]{1,4}$')");
  std::map<std::string, std::vector<std::string>> got;
  for (const char* package : kPackages) {
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      EXPECT_THAT(MessageCelRules(*message), IsEmpty()) << message->full_name();
    }
    for (const pb::FieldDescriptor* field : FieldsOfPackage(package)) {
      if (auto rules = CelRules(*field); !rules.empty()) got[Short(field->full_name())] = rules;
    }
  }
  EXPECT_EQ(got, (std::map<std::string, std::vector<std::string>>{
                     {"v1.BucketSpec.FilesystemBucketType.file_mode", {permissions}},
                     {"v1.BucketSpec.FilesystemBucketType.directory_mode", {permissions}}}));
}

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr RulesCase kBucketRules[] = {
    {"quorix.storage.v1.Bucket.metadata", "required; parent vrid project"},
    {"quorix.storage.v1.Bucket.spec", "required"},
    {"quorix.storage.v1.Bucket.status", "OUTPUT_ONLY"},
    {"quorix.storage.v1.BucketSpec.versioning_policy", "NON_EMPTY_DEFAULT"},
    {"quorix.storage.v1.BucketSpec.max_size_bytes", ""},
    {"quorix.storage.v1.BucketSpec.filesystem_bucket", ""},
    {"quorix.storage.v1.BucketSpec.FilesystemBucketType.filesystem_id",
     "required; IMMUTABLE; vrid computefilesystem"},
    {"quorix.storage.v1.BucketSpec.FilesystemBucketType.directory", "IMMUTABLE"},
    {"quorix.storage.v1.BucketSpec.FilesystemBucketType.uid", "uint32 {lte: 65535}"},
    {"quorix.storage.v1.BucketSpec.FilesystemBucketType.gid", "uint32 {lte: 65535}"},
    {"quorix.storage.v1.BucketSpec.FilesystemBucketType.file_mode", "rule file_permissions"},
    {"quorix.storage.v1.LastAccessConfiguration.conditions", "at most 10 items"},
    {"quorix.storage.v1.LastAccessConfiguration.Condition.type", "required"},
    {"quorix.storage.v1.LastAccessConfiguration.Condition.methods", "at most 10 items"},
    {"quorix.storage.v1.LastAccessConfiguration.Condition.user_agents",
     "at most 10 items; each: string {max_len: 200}"},
    {"quorix.storage.v1.BucketPolicy.rules", "at most 10 items"},
    {"quorix.storage.v1.BucketPolicy.Rule.paths", "at most 10 items"},
    {"quorix.storage.v1.BucketPolicy.Rule.roles", ""},
    {"quorix.storage.v1.BucketPolicy.Rule.group_id", "vrid group"},
    {"quorix.storage.v1.BucketPolicy.Rule.anonymous", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.storage.v1.CORSConfiguration.rules", "at most 100 items"},
    {"quorix.storage.v1.CORSRule.allowed_origins", "required"},
    {"quorix.storage.v1.CORSRule.allowed_methods", "required"},
    {"quorix.storage.v1.CORSRule.max_age_seconds", ""},
    {"quorix.storage.v1.LifecycleConfiguration.rules", "at most 1000 items"},
    {"quorix.storage.v1.LifecycleRule.id", "required"},
    {"quorix.storage.v1.LifecycleRule.status", "required"},
    {"quorix.storage.v1.LifecycleRule.filter", "NON_EMPTY_DEFAULT"},
    {"quorix.storage.v1.LifecycleAccessFilter.conditions", "at most 100 items"},
    {"quorix.storage.v1.LifecycleAccessFilter.Condition.type", "required"},
    {"quorix.storage.v1.LifecycleAccessFilter.Condition.methods", "at most 10 items"},
    {"quorix.storage.v1.LifecycleAccessFilter.Condition.user_agents",
     "at most 100 items; each: string {max_len: 200}"},
    {"quorix.storage.v1.LifecycleExpiration.days", "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.LifecycleExpiration.expired_object_delete_marker", ""},
    {"quorix.storage.v1.LifecycleNoncurrentVersionExpiration.noncurrent_days",
     "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.LifecycleAbortIncompleteMultipartUpload.days_after_initiation",
     "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.LifecycleTransition.days", "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.LifecycleTransition.days_since_last_access", "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.LifecycleTransition.storage_class", ""},
    {"quorix.storage.v1.LifecycleNoncurrentVersionTransition.noncurrent_days",
     "int32 {lte: 18250 gte: 1}"},
    {"quorix.storage.v1.GetBucketRequest.id", "required; vrid storagebucket"},
    {"quorix.storage.v1.GetBucketByNameRequest.parent_id", "vrid project"},
    {"quorix.storage.v1.GetBucketByNameRequest.name", "required"},
    {"quorix.storage.v1.CreateBucketRequest.metadata", "required; parent vrid project"},
    {"quorix.storage.v1.CreateBucketRequest.spec", "NON_EMPTY_DEFAULT"},
    {"quorix.storage.v1.UpdateBucketRequest.spec", ""},
    {"quorix.storage.v1.DeleteBucketRequest.ttl", ""},
    {"quorix.storage.v1.PurgeBucketRequest.id", "required; vrid storagebucket"},
    {"quorix.storage.v1.ListBucketsRequest.parent_id", "required; vrid project"},
    {"quorix.storage.v1.ListBucketsWithFilterRequest.parent_id", "required; vrid project"},
    {"quorix.storage.v1.ListBucketsWithFilterRequest.Filters.filesystem_id",
     "vrid computefilesystem"},
    {"quorix.storage.v1.Inventory.metadata", "required; parent vrid storagebucket"},
    {"quorix.storage.v1.Inventory.status", "OUTPUT_ONLY"},
    {"quorix.storage.v1.InventorySpec.destination_bucket_id", "required; vrid storagebucket"},
    {"quorix.storage.v1.InventorySpec.destination_prefix", "string {max_len: 256}"},
    {"quorix.storage.v1.InventorySpec.output_format", "required"},
    {"quorix.storage.v1.InventorySpec.optional_fields", ""},
    {"quorix.storage.v1.InventorySpec.schedule", "required"},
    {"quorix.storage.v1.GetInventoryRequest.id", "required; vrid storagebucketinventory"},
    {"quorix.storage.v1.ListInventoriesRequest.parent_id", "required; vrid storagebucket"},
    {"quorix.storage.v1.UpdateInventoryRequest.spec", "required"},
};
INSTANTIATE_TEST_SUITE_P(StorageBuckets, SchemaFieldRulesTest, ValuesIn(kBucketRules));

constexpr RulesCase kTransferRules[] = {
    {"quorix.storage.v1.Transfer.metadata", "required; parent vrid project"},
    {"quorix.storage.v1.Transfer.status", "OUTPUT_ONLY"},
    {"quorix.storage.v1.TransferSpec.after_one_iteration", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.storage.v1.TransferSpec.after_n_empty_iterations", ""},
    {"quorix.storage.v1.TransferSpec.infinite", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.storage.v1.TransferSpec.inter_iteration_interval",
     "duration {gte { }}; NON_EMPTY_DEFAULT"},
    {"quorix.storage.v1.TransferSpec.overwrite_strategy", "required; IMMUTABLE"},
    {"quorix.storage.v1.TransferSpec.enable_deletes_in_destination", "IMMUTABLE"},
    {"quorix.storage.v1.TransferSpec.touch_unmanaged", "IMMUTABLE"},
    {"quorix.storage.v1.TransferSpec.StopConditionAfterNEmptyIterations."
     "empty_iterations_threshold",
     "required"},
    {"quorix.storage.v1.TransferSource.prefix", "string {max_len: 1000}; IMMUTABLE"},
    {"quorix.storage.v1.TransferSource.QuorixProvider.region",
     "required; string {max_len: 50}; IMMUTABLE"},
    {"quorix.storage.v1.TransferSource.QuorixProvider.bucket_name",
     "required; string {max_len: 100}; IMMUTABLE"},
    {"quorix.storage.v1.TransferSource.QuorixProvider.anonymous", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.storage.v1.TransferSource.S3CompatibleProvider.endpoint",
     "required; string {max_len: 1000}; IMMUTABLE"},
    {"quorix.storage.v1.TransferSource.AzureBlobStorageProvider.container_name",
     "required; string {max_len: 100}; IMMUTABLE"},
    {"quorix.storage.v1.TransferDestination.QuorixProvider.access_key", ""},
    {"quorix.storage.v1.TransferDestination.prefix", "string {max_len: 1000}; IMMUTABLE"},
    {"quorix.storage.v1.TransferCredentialsAccessKey.access_key_id",
     "required; string {max_len: 1000}"},
    {"quorix.storage.v1.TransferCredentialsAccessKey.secret_access_key",
     "string {max_len: 1000}; INPUT_ONLY; sensitive"},
    {"quorix.storage.v1.TransferCredentialsAzureStorageAccount.account_name",
     "required; string {max_len: 1000}"},
    {"quorix.storage.v1.TransferCredentialsAzureStorageAccount.access_key",
     "string {max_len: 1000}; INPUT_ONLY; sensitive"},
    {"quorix.storage.v1.GetTransferRequest.id", "required; vrid storagetransfer"},
    {"quorix.storage.v1.ListTransfersRequest.parent_id", "required; vrid project"},
    {"quorix.storage.v1.CreateTransferRequest.metadata", "required; parent vrid project"},
    {"quorix.storage.v1.UpdateTransferRequest.metadata", "required"},
    {"quorix.storage.v1.DeleteTransferRequest.resource_version", ""},
    {"quorix.storage.v1.GetIterationHistoryRequest.transfer_id", "required; vrid storagetransfer"},
    {"quorix.storage.v1alpha1.Transfer.metadata", "required"},
    {"quorix.storage.v1alpha1.TransferSpec.inter_iteration_interval",
     "duration {gte { }}; NON_EMPTY_DEFAULT"},
    {"quorix.storage.v1alpha1.TransferSpec.overwrite_strategy", "required"},
    {"quorix.storage.v1alpha1.TransferSpec.SourceBucket.region",
     "required; string {max_len: 50}; IMMUTABLE"},
    {"quorix.storage.v1alpha1.TransferSpec.SourceBucket.prefix",
     "string {max_len: 1000}; IMMUTABLE"},
    {"quorix.storage.v1alpha1.TransferSpec.SourceBucket.credentials", "INPUT_ONLY"},
    {"quorix.storage.v1alpha1.TransferSpec.SourceBucket.limiters", ""},
    {"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.bucket_name",
     "required; string {max_len: 100}; IMMUTABLE"},
    {"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.endpoint",
     "string {max_len: 1000}; IMMUTABLE"},
    {"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.region",
     "string {max_len: 50}; IMMUTABLE"},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.anonymous", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey."
     "access_key_id",
     "required; string {max_len: 1000}; sensitive"},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey."
     "secret_access_key",
     "required; string {max_len: 1000}; sensitive"},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey."
     "account_name",
     "required; string {max_len: 1000}; sensitive"},
    {"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey.access_key",
     "required; string {max_len: 1000}; sensitive"},
    {"quorix.storage.v1alpha1.ListTransfersRequest.parent_id", "required"},
    {"quorix.storage.v1alpha1.CreateTransferRequest.metadata", "required"},
    {"quorix.storage.v1alpha1.GetIterationHistoryRequest.transfer_id",
     "required; vrid storagetransfer"},
};
INSTANTIATE_TEST_SUITE_P(StorageTransfers, SchemaFieldRulesTest, ValuesIn(kTransferRules));

TEST(StorageSchemaTest, EnumsInDeclarationOrder) {
  EXPECT_THAT(ValuesOf("quorix.storage.v1.StorageClass"),
              ElementsAre("STORAGE_CLASS_UNSPECIFIED=0", "STANDARD=1", "ENHANCED_THROUGHPUT=2",
                          "INTELLIGENT=3", "FILESYSTEM=4"));
  EXPECT_THAT(
      ValuesOf("quorix.storage.v1.VersioningPolicy"),
      ElementsAre("VERSIONING_POLICY_UNSPECIFIED=0", "DISABLED=1", "ENABLED=2", "SUSPENDED=3"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.BucketStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "CREATING=1", "ACTIVE=2", "UPDATING=3",
                          "SCHEDULED_FOR_DELETION=4"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.LastAccessConfiguration.Condition.Method"),
              ElementsAre("METHOD_UNSPECIFIED=0", "GET_OBJECT=1", "HEAD_OBJECT=2",
                          "GET_OBJECT_TAGGING=3", "COPY_OBJECT=4", "UPLOAD_PART_COPY=5"));
  EXPECT_THAT(
      ValuesOf("quorix.storage.v1.LifecycleAccessFilter.Condition.Method"),
      ElementsAreArray(ValuesOf("quorix.storage.v1.LastAccessConfiguration.Condition.Method")));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.InsecureEndpoint.Mode"),
              ElementsAre("MODE_UNSPECIFIED=0", "DISABLED=1", "REGION_LOCAL=2", "ALL=3"));
  // The zero value is the state without an error, not an unspecified one.
  EXPECT_THAT(ValuesOf("quorix.storage.v1.InventoryStatus.Error"),
              ElementsAre("NO_ERROR=0", "DESTINATION_BUCKET_NOT_FOUND=1", "PERMISSION_DENIED=2",
                          "INVALID_INTENT=3", "QUOTA_EXCEEDED=4"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.InventorySpec.OptionalField"),
              ElementsAre("OPTIONAL_FIELD_UNSPECIFIED=0", "LAST_ACCESS=1", "CHECKSUM_ALGORITHMS=2",
                          "INTELLIGENT_TIER=3", "IS_MULTIPART_UPLOAD=4", "LIFECYCLE_EXPIRATION=5",
                          "TAGS=6"));
  // The two transfer versions differ in a few values.
  EXPECT_THAT(ValuesOf("quorix.storage.v1.TransferSpec.OverwriteStrategy"),
              ElementsAre("OVERWRITE_STRATEGY_UNSPECIFIED=0", "NEVER=1", "IF_NEWER=2"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1alpha1.TransferSpec.OverwriteStrategy"),
              ElementsAre("OVERWRITE_STRATEGY_UNSPECIFIED=0", "NEVER=1", "IF_NEWER=2", "ALWAYS=3"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.TransferStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "ACTIVE=1", "STOPPING=2", "STOPPED=3", "FAILING=4",
                          "FAILED=5", "DELETING=6"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1alpha1.TransferStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "ACTIVE=1", "STOPPING=2", "STOPPED=3", "FAILING=4",
                          "FAILED=5"));
  EXPECT_THAT(ValuesOf("quorix.storage.v1.TransferIteration.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "IN_PROGRESS=1", "COMPLETED=2", "INTERRUPTED=3",
                          "FAILED=4"));
  EXPECT_THAT(
      ValuesOf("quorix.storage.v1alpha1.TransferIteration.State"),
      ElementsAre("STATE_UNSPECIFIED=0", "IN_PROGRESS=1", "COMPLETED=2", "STOPPED=3", "FAILED=4"));
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
