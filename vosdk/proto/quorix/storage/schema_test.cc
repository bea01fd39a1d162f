// The object storage schema as the registry holds it after start-up: quorix.storage.v1
// (buckets with their policies and lifecycle rules, inventories, data transfers) and the
// deprecated transfer API quorix.storage.v1alpha1. The figures, names and rules are the
// schema's own; a mismatch means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kPackages[] = {"quorix.storage.v1", "quorix.storage.v1alpha1"};

// A message's or field's name below "quorix.storage." ("v1.BucketSpec.cors").
std::string Short(const std::string& full_name) {
  return full_name.substr(std::string_view("quorix.storage.").size());
}

const pb::DescriptorPool& Pool() { return *pb::DescriptorPool::generated_pool(); }

void CollectMessages(const pb::Descriptor& message, std::vector<const pb::Descriptor*>& out) {
  if (message.options().map_entry()) return;
  out.push_back(&message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectMessages(*message.nested_type(i), out);
  }
}

// Every message of a package, nested ones included, map entries left out.
std::vector<const pb::Descriptor*> MessagesOfPackage(std::string_view package) {
  std::vector<const pb::Descriptor*> out;
  for (const std::string& path : FilesOfPackage(package)) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) {
      CollectMessages(*file->message_type(i), out);
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// The validation rules of one rule set in one line: CEL rule ids, then required, the
// ignore mode and the rules of the value's type; list item rules after "each:".
std::string RuleSetText(const buf::validate::FieldRules& rules) {
  std::vector<std::string> parts;
  for (const buf::validate::Rule& rule : rules.cel()) parts.push_back("rule " + rule.id());
  if (rules.required()) parts.push_back("required");
  if (rules.ignore() == buf::validate::IGNORE_IF_ZERO_VALUE) parts.push_back("only when set");
  if (rules.has_repeated()) {
    const buf::validate::RepeatedRules& repeated = rules.repeated();
    if (repeated.has_max_items()) {
      parts.push_back("at most " + std::to_string(repeated.max_items()) + " items");
    }
    if (repeated.has_items()) parts.push_back("each: " + RuleSetText(repeated.items()));
  } else if (const pb::FieldDescriptor* type = rules.GetReflection()->GetOneofFieldDescriptor(
                 rules, rules.GetDescriptor()->FindOneofByName("type"))) {
    parts.push_back(type->name() + " {" +
                    rules.GetReflection()->GetMessage(rules, type).ShortDebugString() + "}");
  }
  return Join(parts, "; ");
}

// Everything the schema says about a field, in one line and a fixed order: validation
// rules, behaviours, sensitive, resource kinds, deprecation ("required; IMMUTABLE; vrid
// vpcnetwork"). Empty for a field without options.
std::string Rules(const pb::FieldDescriptor& field) {
  const pb::FieldOptions& o = field.options();
  std::vector<std::string> parts;
  if (std::string rules = RuleSetText(o.GetExtension(buf::validate::field)); !rules.empty()) {
    parts.push_back(rules);
  }
  for (int i = 0; i < o.ExtensionSize(quorix::field_behavior); ++i) {
    parts.push_back(quorix::FieldBehavior_Name(o.GetExtension(quorix::field_behavior, i)));
  }
  if (o.GetExtension(quorix::sensitive)) parts.push_back("sensitive");
  if (o.GetExtension(quorix::credentials)) parts.push_back("credentials");
  const quorix::VRIDFieldSettings& vrid = o.GetExtension(quorix::vrid);
  if (vrid.resource_size() > 0) {
    parts.push_back("vrid " + Join({vrid.resource().begin(), vrid.resource().end()}, ", "));
  }
  if (vrid.parent_resource_size() > 0) {
    parts.push_back("parent vrid " +
                    Join({vrid.parent_resource().begin(), vrid.parent_resource().end()}, ", "));
  }
  if (o.deprecated()) parts.push_back("deprecated");
  return Join(parts, "; ");
}

const pb::FieldDescriptor* Field(std::string_view full_name) {
  const pb::FieldDescriptor* field = Pool().FindFieldByName(std::string(full_name));
  EXPECT_NE(field, nullptr) << full_name;
  return field;
}

std::vector<int> DeclaredNumbers(const pb::Descriptor& message) {
  std::vector<int> out;
  for (int i = 0; i < message.field_count(); ++i) out.push_back(message.field(i)->number());
  return out;
}

// Values of one enum in declaration order, as "NAME=number".
std::vector<std::string> ValuesOf(std::string_view full_name) {
  const pb::EnumDescriptor* e = Pool().FindEnumTypeByName(std::string(full_name));
  if (e == nullptr) return {"<no enum " + std::string(full_name) + ">"};
  std::vector<std::string> values;
  for (int i = 0; i < e->value_count(); ++i) {
    values.push_back(e->value(i)->name() + "=" + std::to_string(e->value(i)->number()));
  }
  return values;
}

struct CensusCase {
  std::string name;  // a package or a file path
  Census expected;
};

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.name; }

constexpr Census kContentFree{.files = 1, .content_free_files = 1};

class StoragePackageCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(StoragePackageCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Storage, StoragePackageCensusTest,
                         ::testing::Values(CensusCase{"quorix.storage.v1",
                                                      {.files = 13,
                                                       .content_free_files = 1,
                                                       .messages = 76,
                                                       .enums = 21,
                                                       .services = 3,
                                                       .methods = 24}},
                                           CensusCase{"quorix.storage.v1alpha1",
                                                      {.files = 4,
                                                       .content_free_files = 2,
                                                       .messages = 24,
                                                       .enums = 4,
                                                       .services = 1,
                                                       .methods = 9}}));

class StorageFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(StorageFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Storage, StorageFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/storage/v1/base.proto", {.files = 1, .enums = 2}},
        CensusCase{"quorix/storage/v1/bucket.proto", {.files = 1, .messages = 6, .enums = 6}},
        CensusCase{"quorix/storage/v1/bucket_counters.proto", {.files = 1, .messages = 3}},
        CensusCase{"quorix/storage/v1/bucket_policy.proto", {.files = 1, .messages = 3}},
        CensusCase{"quorix/storage/v1/bucket_service.proto",
                   {.files = 1, .messages = 12, .services = 1, .methods = 9}},
        CensusCase{"quorix/storage/v1/cors.proto", {.files = 1, .messages = 2}},
        CensusCase{"quorix/storage/v1/insecure_endpoint.proto",
                   {.files = 1, .messages = 1, .enums = 1}},
        CensusCase{"quorix/storage/v1/inventory.proto", {.files = 1, .messages = 3, .enums = 4}},
        CensusCase{"quorix/storage/v1/inventory_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 6}},
        CensusCase{"quorix/storage/v1/lifecycle.proto", {.files = 1, .messages = 11, .enums = 3}},
        CensusCase{"quorix/storage/v1/s3_events.proto", kContentFree},
        CensusCase{"quorix/storage/v1/transfer.proto", {.files = 1, .messages = 19, .enums = 5}},
        CensusCase{"quorix/storage/v1/transfer_service.proto",
                   {.files = 1, .messages = 10, .services = 1, .methods = 9}},
        CensusCase{"quorix/storage/v1alpha1/cache.proto", kContentFree},
        CensusCase{"quorix/storage/v1alpha1/cache_service.proto", kContentFree},
        CensusCase{"quorix/storage/v1alpha1/transfer.proto",
                   {.files = 1, .messages = 14, .enums = 4}},
        CensusCase{"quorix/storage/v1alpha1/transfer_service.proto",
                   {.files = 1, .messages = 10, .services = 1, .methods = 9}}));

TEST(StorageSchemaTest, ContentFreeFilesResolveByPath) {
  for (const char* path :
       {"quorix/storage/v1/s3_events.proto", "quorix/storage/v1alpha1/cache.proto",
        "quorix/storage/v1alpha1/cache_service.proto"}) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->message_type_count() + file->enum_type_count() + file->service_count(), 0);
  }
  EXPECT_EQ(Pool().FindFileByName("quorix/storage/v1/s3_events.proto")->package(),
            "quorix.storage.v1");
  EXPECT_EQ(Pool().FindFileByName("quorix/storage/v1alpha1/cache.proto")->package(),
            "quorix.storage.v1alpha1");
}

// One schema file: imports in order, top-level messages in declaration order (which fixes
// each one's index in the file), enums with the message they are nested in, services.
struct FileShape {
  std::string path;
  std::vector<std::string> imports;
  std::vector<std::string> messages;
  std::vector<std::string> enums;
  std::vector<std::string> services;
};

void PrintTo(const FileShape& s, std::ostream* out) { *out << s.path; }

void CollectEnums(const pb::Descriptor& message, const std::string& prefix,
                  std::vector<std::string>& out) {
  for (int i = 0; i < message.enum_type_count(); ++i) {
    out.push_back(prefix + message.name() + "." + message.enum_type(i)->name());
  }
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectEnums(*message.nested_type(i), prefix + message.name() + ".", out);
  }
}

class StorageFileShapeTest : public ::testing::TestWithParam<FileShape> {};

TEST_P(StorageFileShapeTest, ImportsAndDeclarationsInOrder) {
  const FileShape& want = GetParam();
  const pb::FileDescriptor* file = Pool().FindFileByName(want.path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
  FileShape got;
  for (int i = 0; i < file->dependency_count(); ++i)
    got.imports.push_back(file->dependency(i)->name());
  for (int i = 0; i < file->message_type_count(); ++i) {
    got.messages.push_back(file->message_type(i)->name());
  }
  for (int i = 0; i < file->enum_type_count(); ++i) got.enums.push_back(file->enum_type(i)->name());
  for (int i = 0; i < file->message_type_count(); ++i)
    CollectEnums(*file->message_type(i), "", got.enums);
  for (int i = 0; i < file->service_count(); ++i) got.services.push_back(file->service(i)->name());
  EXPECT_THAT(got.imports, ElementsAreArray(want.imports));
  EXPECT_THAT(got.messages, ElementsAreArray(want.messages));
  EXPECT_THAT(got.enums, ElementsAreArray(want.enums));
  EXPECT_THAT(got.services, ElementsAreArray(want.services));
}

INSTANTIATE_TEST_SUITE_P(
    Storage, StorageFileShapeTest,
    ::testing::Values(
        FileShape{"quorix/storage/v1/base.proto", {}, {}, {"StorageClass", "VersioningPolicy"}, {}},
        FileShape{
            "quorix/storage/v1/bucket.proto",
            {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
             "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
             "quorix/storage/v1/base.proto", "quorix/storage/v1/bucket_counters.proto",
             "quorix/storage/v1/bucket_policy.proto", "quorix/storage/v1/cors.proto",
             "quorix/storage/v1/insecure_endpoint.proto", "quorix/storage/v1/lifecycle.proto"},
            {"Bucket", "BucketSpec", "BucketStatus", "LastAccessConfiguration"},
            {"BucketSpec.ObjectAuditLogging", "BucketStatus.State", "BucketStatus.SuspensionState",
             "BucketStatus.BucketType", "LastAccessConfiguration.Condition.Type",
             "LastAccessConfiguration.Condition.Method"},
            {}},
        FileShape{"quorix/storage/v1/bucket_counters.proto",
                  {"quorix/storage/v1/base.proto"},
                  {"BucketCounters", "CurrentBucketCounters", "NonCurrentBucketCounters"},
                  {},
                  {}},
        FileShape{"quorix/storage/v1/bucket_policy.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto"},
                  {"BucketPolicy"},
                  {},
                  {}},
        FileShape{"quorix/storage/v1/bucket_service.proto",
                  {"buf/validate/validate.proto", "google/protobuf/duration.proto",
                   "google/protobuf/timestamp.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
                   "quorix/storage/v1/bucket.proto"},
                  {"GetBucketRequest", "GetBucketByNameRequest", "CreateBucketRequest",
                   "UpdateBucketRequest", "DeleteBucketRequest", "PurgeBucketRequest",
                   "UndeleteBucketRequest", "ListBucketsRequest", "ListBucketsResponse",
                   "ListBucketsWithFilterRequest", "ListBucketsWithFilterResponse"},
                  {},
                  {"BucketService"}},
        FileShape{"quorix/storage/v1/cors.proto",
                  {"buf/validate/validate.proto"},
                  {"CORSConfiguration", "CORSRule"},
                  {},
                  {}},
        FileShape{"quorix/storage/v1/insecure_endpoint.proto",
                  {},
                  {"InsecureEndpoint"},
                  {"InsecureEndpoint.Mode"},
                  {}},
        FileShape{"quorix/storage/v1/inventory.proto",
                  {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
                   "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
                  {"Inventory", "InventorySpec", "InventoryStatus"},
                  {"InventorySpec.OutputFormat", "InventorySpec.OptionalField",
                   "InventorySpec.Schedule", "InventoryStatus.Error"},
                  {}},
        FileShape{"quorix/storage/v1/inventory_service.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
                   "quorix/storage/v1/inventory.proto"},
                  {"GetInventoryRequest", "ListInventoriesRequest", "ListInventoriesResponse",
                   "CreateInventoryRequest", "UpdateInventoryRequest", "DeleteInventoryRequest"},
                  {},
                  {"InventoryService"}},
        FileShape{
            "quorix/storage/v1/lifecycle.proto",
            {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
             "quorix/annotations.proto", "quorix/storage/v1/base.proto"},
            {"LifecycleConfiguration", "LifecycleRule", "LifecycleFilter", "LifecycleAccessFilter",
             "LifecycleExpiration", "LifecycleNoncurrentVersionExpiration",
             "LifecycleAbortIncompleteMultipartUpload", "LifecycleTransition",
             "LifecycleNoncurrentVersionTransition"},
            {"LifecycleRule.Status", "LifecycleAccessFilter.Condition.Type",
             "LifecycleAccessFilter.Condition.Method"},
            {}},
        FileShape{
            "quorix/storage/v1/transfer.proto",
            {"buf/validate/validate.proto", "google/protobuf/duration.proto",
             "google/protobuf/timestamp.proto", "quorix/annotations.proto",
             "quorix/common/v1/metadata.proto"},
            {"Transfer", "TransferSpec", "TransferSource", "TransferDestination",
             "TransferCredentialsAnonymous", "TransferCredentialsAccessKey",
             "TransferCredentialsAzureStorageAccount", "TransferStatus", "TransferIteration",
             "TransferError"},
            {"TransferSpec.OverwriteStrategy", "TransferStatus.State",
             "TransferStatus.SuspensionState", "TransferIteration.State", "TransferError.Origin"},
            {}},
        FileShape{"quorix/storage/v1/transfer_service.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
                   "quorix/storage/v1/transfer.proto"},
                  {"GetTransferRequest", "ListTransfersRequest", "ListTransfersResponse",
                   "CreateTransferRequest", "UpdateTransferRequest", "StopTransferRequest",
                   "ResumeTransferRequest", "DeleteTransferRequest", "GetIterationHistoryRequest",
                   "GetIterationHistoryResponse"},
                  {},
                  {"TransferService"}},
        FileShape{"quorix/storage/v1alpha1/transfer.proto",
                  {"buf/validate/validate.proto", "google/protobuf/duration.proto",
                   "google/protobuf/timestamp.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto"},
                  {"Transfer", "TransferSpec", "TransferStatus", "TransferIteration"},
                  {"TransferSpec.OverwriteStrategy", "TransferStatus.State",
                   "TransferStatus.SuspensionState", "TransferIteration.State"},
                  {}},
        FileShape{"quorix/storage/v1alpha1/transfer_service.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
                   "quorix/storage/v1alpha1/transfer.proto"},
                  {"GetTransferRequest", "ListTransfersRequest", "ListTransfersResponse",
                   "CreateTransferRequest", "UpdateTransferRequest", "StopTransferRequest",
                   "ResumeTransferRequest", "DeleteTransferRequest", "GetIterationHistoryRequest",
                   "GetIterationHistoryResponse"},
                  {},
                  {"TransferService"}}));

struct ServiceCase {
  std::string service;
  std::string label;
  // "Name(Request) Response", in schema order, then the method's behaviours, if any.
  std::vector<std::string> methods;
  std::string deprecation = "";  // the description of the service's deprecation
};

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.service; }

// A message's name relative to `package`, or its full name when it lies elsewhere.
std::string NameIn(const pb::Descriptor& message, const std::string& package) {
  const std::string& full = message.full_name();
  if (full.starts_with(package + ".")) return full.substr(package.size() + 1);
  return full;
}

class StorageServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(StorageServiceTest, LabelDeprecationAndUnaryMethodsInOrder) {
  const ServiceCase& want = GetParam();
  const pb::ServiceDescriptor* service = Pool().FindServiceByName(want.service);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->options().GetExtension(quorix::api_service_name), want.label);
  EXPECT_EQ(service->options().deprecated(), !want.deprecation.empty());
  EXPECT_EQ(service->options().GetExtension(quorix::service_deprecation_details).description(),
            want.deprecation);
  const std::string& package = service->file()->package();
  std::vector<std::string> methods;
  for (int i = 0; i < service->method_count(); ++i) {
    const pb::MethodDescriptor* m = service->method(i);
    EXPECT_FALSE(m->client_streaming() || m->server_streaming()) << m->full_name();
    EXPECT_FALSE(m->options().deprecated()) << m->full_name();
    std::string text = m->name() + "(" + NameIn(*m->input_type(), package) + ") " +
                       NameIn(*m->output_type(), package);
    const pb::MethodOptions& o = m->options();
    for (int j = 0; j < o.ExtensionSize(quorix::method_behavior); ++j) {
      text += " " + quorix::MethodBehavior_Name(o.GetExtension(quorix::method_behavior, j));
    }
    if (o.ExtensionSize(quorix::method_behavior) == 0) {
      EXPECT_EQ(o.ByteSizeLong(), 0u) << m->full_name() << " carries no options";
    }
    methods.push_back(text);
  }
  EXPECT_THAT(methods, ElementsAreArray(want.methods));
}

INSTANTIATE_TEST_SUITE_P(
    Storage, StorageServiceTest,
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

struct OrderCase {
  std::string message;
  std::vector<int> numbers;  // in declaration order
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.message; }

class StorageDeclarationOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped; no VPC message reserves a number or name.
TEST_P(StorageDeclarationOrderTest, KeepsSchemaOrder) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(DeclaredNumbers(*message), ElementsAreArray(GetParam().numbers));
}

// The CEL rules of a field as "id | message | expression", items' rules after the list's.
std::vector<std::string> CelRules(const pb::FieldDescriptor& field) {
  std::vector<std::string> out;
  const buf::validate::FieldRules& rules = field.options().GetExtension(buf::validate::field);
  auto add = [&](const buf::validate::FieldRules& r) {
    for (const buf::validate::Rule& rule : r.cel()) {
      out.push_back(rule.id() + " | " + rule.message() + " | " + rule.expression());
    }
  };
  add(rules);
  add(rules.repeated().items());
  return out;
}

std::string Cel(std::string_view id, std::string_view message, std::string_view expression) {
  return std::string(id) + " | " + std::string(message) + " | " + std::string(expression);
}

INSTANTIATE_TEST_SUITE_P(
    Storage, StorageDeclarationOrderTest,
    ::testing::Values(
        OrderCase{"quorix.storage.v1.BucketSpec", {2, 4, 5, 8, 9, 11, 12, 13, 30, 15}},
        OrderCase{"quorix.storage.v1.BucketStatus", {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}},
        OrderCase{"quorix.storage.v1.BucketPolicy.Rule", {1, 2, 4, 5}},
        OrderCase{"quorix.storage.v1.NonCurrentBucketCounters", {1, 2, 3, 4}},
        OrderCase{"quorix.storage.v1.LifecycleTransition", {1, 2, 4, 3}},
        OrderCase{"quorix.storage.v1.GetBucketByNameRequest", {1, 2}},
        OrderCase{"quorix.storage.v1.DeleteBucketRequest", {1, 3, 4}},
        OrderCase{"quorix.storage.v1.TransferSpec", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        OrderCase{"quorix.storage.v1.TransferSource", {1, 2, 3, 4}},
        OrderCase{"quorix.storage.v1.TransferDestination", {1, 2, 3}},
        OrderCase{"quorix.storage.v1alpha1.TransferSpec", {1, 2, 3, 4, 5, 6, 7}},
        OrderCase{"quorix.storage.v1alpha1.TransferSpec.SourceBucket", {1, 2, 3, 6, 4, 5}},
        OrderCase{"quorix.storage.v1alpha1.TransferSpec.DestinationBucket", {1, 3, 2, 10, 11}},
        OrderCase{"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey", {2, 1}},
        OrderCase{"quorix.storage.v1alpha1.TransferIteration", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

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
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
        const pb::OneofDescriptor* oneof = message->oneof_decl(i);
        std::string text = oneof->options().GetExtension(buf::validate::oneof).required()
                               ? "required"
                               : "optional";
        if (oneof->options().ExtensionSize(quorix::oneof_behavior) > 0) {
          text += " " + quorix::FieldBehavior_Name(
                            oneof->options().GetExtension(quorix::oneof_behavior, 0));
        }
        text += ":";
        for (int j = 0; j < oneof->field_count(); ++j) text += " " + oneof->field(j)->name();
        got[Short(oneof->full_name())] = text;
      }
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
      EXPECT_EQ(message->options().GetExtension(buf::validate::message).cel_size(), 0);
      for (int i = 0; i < message->field_count(); ++i) {
        if (auto rules = CelRules(*message->field(i)); !rules.empty()) {
          got[Short(message->field(i)->full_name())] = rules;
        }
      }
    }
  }
  EXPECT_EQ(got, (std::map<std::string, std::vector<std::string>>{
                     {"v1.BucketSpec.FilesystemBucketType.file_mode", {permissions}},
                     {"v1.BucketSpec.FilesystemBucketType.directory_mode", {permissions}}}));
}

struct RulesCase {
  std::string field;
  std::string rules;
};

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.field; }

class StorageFieldRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(StorageFieldRulesTest, AsTheSchemaMarksThem) {
  const pb::FieldDescriptor* field = Field(GetParam().field);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(Rules(*field), GetParam().rules);
}

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
INSTANTIATE_TEST_SUITE_P(
    StorageBuckets, StorageFieldRulesTest,
    ::testing::Values(
        RulesCase{"quorix.storage.v1.Bucket.metadata", "required; parent vrid project"},
        RulesCase{"quorix.storage.v1.Bucket.spec", "required"},
        RulesCase{"quorix.storage.v1.Bucket.status", "OUTPUT_ONLY"},
        RulesCase{"quorix.storage.v1.BucketSpec.versioning_policy", "NON_EMPTY_DEFAULT"},
        RulesCase{"quorix.storage.v1.BucketSpec.max_size_bytes", ""},
        RulesCase{"quorix.storage.v1.BucketSpec.filesystem_bucket", ""},
        RulesCase{"quorix.storage.v1.BucketSpec.FilesystemBucketType.filesystem_id",
                  "required; IMMUTABLE; vrid computefilesystem"},
        RulesCase{"quorix.storage.v1.BucketSpec.FilesystemBucketType.directory", "IMMUTABLE"},
        RulesCase{"quorix.storage.v1.BucketSpec.FilesystemBucketType.uid", "uint32 {lte: 65535}"},
        RulesCase{"quorix.storage.v1.BucketSpec.FilesystemBucketType.gid", "uint32 {lte: 65535}"},
        RulesCase{"quorix.storage.v1.BucketSpec.FilesystemBucketType.file_mode",
                  "rule file_permissions"},
        RulesCase{"quorix.storage.v1.LastAccessConfiguration.conditions", "at most 10 items"},
        RulesCase{"quorix.storage.v1.LastAccessConfiguration.Condition.type", "required"},
        RulesCase{"quorix.storage.v1.LastAccessConfiguration.Condition.methods",
                  "at most 10 items"},
        RulesCase{"quorix.storage.v1.LastAccessConfiguration.Condition.user_agents",
                  "at most 10 items; each: string {max_len: 200}"},
        RulesCase{"quorix.storage.v1.BucketPolicy.rules", "at most 10 items"},
        RulesCase{"quorix.storage.v1.BucketPolicy.Rule.paths", "at most 10 items"},
        RulesCase{"quorix.storage.v1.BucketPolicy.Rule.roles", ""},
        RulesCase{"quorix.storage.v1.BucketPolicy.Rule.group_id", "vrid group"},
        RulesCase{"quorix.storage.v1.BucketPolicy.Rule.anonymous", "MEANINGFUL_EMPTY_VALUE"},
        RulesCase{"quorix.storage.v1.CORSConfiguration.rules", "at most 100 items"},
        RulesCase{"quorix.storage.v1.CORSRule.allowed_origins", "required"},
        RulesCase{"quorix.storage.v1.CORSRule.allowed_methods", "required"},
        RulesCase{"quorix.storage.v1.CORSRule.max_age_seconds", ""},
        RulesCase{"quorix.storage.v1.LifecycleConfiguration.rules", "at most 1000 items"},
        RulesCase{"quorix.storage.v1.LifecycleRule.id", "required"},
        RulesCase{"quorix.storage.v1.LifecycleRule.status", "required"},
        RulesCase{"quorix.storage.v1.LifecycleRule.filter", "NON_EMPTY_DEFAULT"},
        RulesCase{"quorix.storage.v1.LifecycleAccessFilter.conditions", "at most 100 items"},
        RulesCase{"quorix.storage.v1.LifecycleAccessFilter.Condition.type", "required"},
        RulesCase{"quorix.storage.v1.LifecycleAccessFilter.Condition.methods", "at most 10 items"},
        RulesCase{"quorix.storage.v1.LifecycleAccessFilter.Condition.user_agents",
                  "at most 100 items; each: string {max_len: 200}"},
        RulesCase{"quorix.storage.v1.LifecycleExpiration.days", "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.LifecycleExpiration.expired_object_delete_marker", ""},
        RulesCase{"quorix.storage.v1.LifecycleNoncurrentVersionExpiration.noncurrent_days",
                  "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.LifecycleAbortIncompleteMultipartUpload.days_after_initiation",
                  "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.LifecycleTransition.days", "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.LifecycleTransition.days_since_last_access",
                  "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.LifecycleTransition.storage_class", ""},
        RulesCase{"quorix.storage.v1.LifecycleNoncurrentVersionTransition.noncurrent_days",
                  "int32 {lte: 18250 gte: 1}"},
        RulesCase{"quorix.storage.v1.GetBucketRequest.id", "required; vrid storagebucket"},
        RulesCase{"quorix.storage.v1.GetBucketByNameRequest.parent_id", "vrid project"},
        RulesCase{"quorix.storage.v1.GetBucketByNameRequest.name", "required"},
        RulesCase{"quorix.storage.v1.CreateBucketRequest.metadata",
                  "required; parent vrid project"},
        RulesCase{"quorix.storage.v1.CreateBucketRequest.spec", "NON_EMPTY_DEFAULT"},
        RulesCase{"quorix.storage.v1.UpdateBucketRequest.spec", ""},
        RulesCase{"quorix.storage.v1.DeleteBucketRequest.ttl", ""},
        RulesCase{"quorix.storage.v1.PurgeBucketRequest.id", "required; vrid storagebucket"},
        RulesCase{"quorix.storage.v1.ListBucketsRequest.parent_id", "required; vrid project"},
        RulesCase{"quorix.storage.v1.ListBucketsWithFilterRequest.parent_id",
                  "required; vrid project"},
        RulesCase{"quorix.storage.v1.ListBucketsWithFilterRequest.Filters.filesystem_id",
                  "vrid computefilesystem"},
        RulesCase{"quorix.storage.v1.Inventory.metadata", "required; parent vrid storagebucket"},
        RulesCase{"quorix.storage.v1.Inventory.status", "OUTPUT_ONLY"},
        RulesCase{"quorix.storage.v1.InventorySpec.destination_bucket_id",
                  "required; vrid storagebucket"},
        RulesCase{"quorix.storage.v1.InventorySpec.destination_prefix", "string {max_len: 256}"},
        RulesCase{"quorix.storage.v1.InventorySpec.output_format", "required"},
        RulesCase{"quorix.storage.v1.InventorySpec.optional_fields", ""},
        RulesCase{"quorix.storage.v1.InventorySpec.schedule", "required"},
        RulesCase{"quorix.storage.v1.GetInventoryRequest.id",
                  "required; vrid storagebucketinventory"},
        RulesCase{"quorix.storage.v1.ListInventoriesRequest.parent_id",
                  "required; vrid storagebucket"},
        RulesCase{"quorix.storage.v1.UpdateInventoryRequest.spec", "required"}));

INSTANTIATE_TEST_SUITE_P(
    StorageTransfers, StorageFieldRulesTest,
    ::testing::Values(
        RulesCase{"quorix.storage.v1.Transfer.metadata", "required; parent vrid project"},
        RulesCase{"quorix.storage.v1.Transfer.status", "OUTPUT_ONLY"},
        RulesCase{"quorix.storage.v1.TransferSpec.after_one_iteration", "MEANINGFUL_EMPTY_VALUE"},
        RulesCase{"quorix.storage.v1.TransferSpec.after_n_empty_iterations", ""},
        RulesCase{"quorix.storage.v1.TransferSpec.infinite", "MEANINGFUL_EMPTY_VALUE"},
        RulesCase{"quorix.storage.v1.TransferSpec.inter_iteration_interval",
                  "duration {gte { }}; NON_EMPTY_DEFAULT"},
        RulesCase{"quorix.storage.v1.TransferSpec.overwrite_strategy", "required; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSpec.enable_deletes_in_destination", "IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSpec.touch_unmanaged", "IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSpec.StopConditionAfterNEmptyIterations."
                  "empty_iterations_threshold",
                  "required"},
        RulesCase{"quorix.storage.v1.TransferSource.prefix", "string {max_len: 1000}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSource.QuorixProvider.region",
                  "required; string {max_len: 50}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSource.QuorixProvider.bucket_name",
                  "required; string {max_len: 100}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSource.QuorixProvider.anonymous",
                  "MEANINGFUL_EMPTY_VALUE"},
        RulesCase{"quorix.storage.v1.TransferSource.S3CompatibleProvider.endpoint",
                  "required; string {max_len: 1000}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferSource.AzureBlobStorageProvider.container_name",
                  "required; string {max_len: 100}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferDestination.QuorixProvider.access_key", ""},
        RulesCase{"quorix.storage.v1.TransferDestination.prefix",
                  "string {max_len: 1000}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1.TransferCredentialsAccessKey.access_key_id",
                  "required; string {max_len: 1000}"},
        RulesCase{"quorix.storage.v1.TransferCredentialsAccessKey.secret_access_key",
                  "string {max_len: 1000}; INPUT_ONLY; sensitive"},
        RulesCase{"quorix.storage.v1.TransferCredentialsAzureStorageAccount.account_name",
                  "required; string {max_len: 1000}"},
        RulesCase{"quorix.storage.v1.TransferCredentialsAzureStorageAccount.access_key",
                  "string {max_len: 1000}; INPUT_ONLY; sensitive"},
        RulesCase{"quorix.storage.v1.GetTransferRequest.id", "required; vrid storagetransfer"},
        RulesCase{"quorix.storage.v1.ListTransfersRequest.parent_id", "required; vrid project"},
        RulesCase{"quorix.storage.v1.CreateTransferRequest.metadata",
                  "required; parent vrid project"},
        RulesCase{"quorix.storage.v1.UpdateTransferRequest.metadata", "required"},
        RulesCase{"quorix.storage.v1.DeleteTransferRequest.resource_version", ""},
        RulesCase{"quorix.storage.v1.GetIterationHistoryRequest.transfer_id",
                  "required; vrid storagetransfer"},
        RulesCase{"quorix.storage.v1alpha1.Transfer.metadata", "required"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.inter_iteration_interval",
                  "duration {gte { }}; NON_EMPTY_DEFAULT"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.overwrite_strategy", "required"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.SourceBucket.region",
                  "required; string {max_len: 50}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.SourceBucket.prefix",
                  "string {max_len: 1000}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.SourceBucket.credentials", "INPUT_ONLY"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.SourceBucket.limiters", ""},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.bucket_name",
                  "required; string {max_len: 100}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.endpoint",
                  "string {max_len: 1000}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.DestinationBucket.region",
                  "string {max_len: 50}; IMMUTABLE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.anonymous",
                  "MEANINGFUL_EMPTY_VALUE"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey."
                  "access_key_id",
                  "required; string {max_len: 1000}; sensitive"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.CredentialsAccessKey."
                  "secret_access_key",
                  "required; string {max_len: 1000}; sensitive"},
        RulesCase{"quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey."
                  "account_name",
                  "required; string {max_len: 1000}; sensitive"},
        RulesCase{
            "quorix.storage.v1alpha1.TransferSpec.BucketCredentials.AzureAccessKey.access_key",
            "required; string {max_len: 1000}; sensitive"},
        RulesCase{"quorix.storage.v1alpha1.ListTransfersRequest.parent_id", "required"},
        RulesCase{"quorix.storage.v1alpha1.CreateTransferRequest.metadata", "required"},
        RulesCase{"quorix.storage.v1alpha1.GetIterationHistoryRequest.transfer_id",
                  "required; vrid storagetransfer"}));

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
}  // namespace vosdk::proto
