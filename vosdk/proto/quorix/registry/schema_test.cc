// The container registry schema as the registry of descriptors holds it after start-up:
// quorix.registry.v1, its registries and artifacts and two content-free files. The
// figures, names and rules are the schema's own; a mismatch means a file, message, option
// or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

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

TEST(RegistrySchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.registry.v1"), (Census{.files = 6,
                                                           .content_free_files = 2,
                                                           .messages = 14,
                                                           .enums = 3,
                                                           .services = 2,
                                                           .methods = 9}));
}

class RegistryFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(RegistryFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/registry/v1/artifact.proto", {.files = 1, .messages = 1, .enums = 2}},
        CensusCase{"quorix/registry/v1/artifact_service.proto",
                   {.files = 1, .messages = 4, .services = 1, .methods = 3}},
        CensusCase{"quorix/registry/v1/images_service.proto", kContentFree},
        CensusCase{"quorix/registry/v1/registry.proto", {.files = 1, .messages = 3, .enums = 1}},
        CensusCase{"quorix/registry/v1/registry_proxy_service.proto", kContentFree},
        CensusCase{"quorix/registry/v1/registry_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 6}}));

TEST(RegistrySchemaTest, ContentFreeFilesResolveByPath) {
  for (const char* path : {"quorix/registry/v1/images_service.proto",
                           "quorix/registry/v1/registry_proxy_service.proto"}) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "quorix.registry.v1");
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->message_type_count() + file->enum_type_count() + file->service_count(), 0);
  }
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

class RegistryFileShapeTest : public ::testing::TestWithParam<FileShape> {};

TEST_P(RegistryFileShapeTest, ImportsAndDeclarationsInOrder) {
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
    Registry, RegistryFileShapeTest,
    ::testing::Values(
        FileShape{"quorix/registry/v1/artifact.proto",
                  {"google/protobuf/timestamp.proto", "quorix/annotations.proto"},
                  {"Artifact"},
                  {"Artifact.Status", "Artifact.Type"},
                  {}},
        FileShape{"quorix/registry/v1/artifact_service.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/operation.proto", "quorix/registry/v1/artifact.proto"},
                  {"GetArtifactRequest", "ListArtifactsRequest", "ListArtifactsResponse",
                   "DeleteArtifactRequest"},
                  {},
                  {"ArtifactService"}},
        FileShape{"quorix/registry/v1/registry.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto"},
                  {"Registry", "RegistrySpec", "RegistryStatus"},
                  {"RegistryStatus.State"},
                  {}},
        FileShape{"quorix/registry/v1/registry_service.proto",
                  {"buf/validate/validate.proto", "quorix/annotations.proto",
                   "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
                   "quorix/registry/v1/registry.proto"},
                  {"GetRegistryRequest", "ListRegistriesRequest", "ListRegistriesResponse",
                   "CreateRegistryRequest", "UpdateRegistryRequest", "DeleteRegistryRequest"},
                  {},
                  {"RegistryService"}}));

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

class RegistryServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(RegistryServiceTest, LabelDeprecationAndUnaryMethodsInOrder) {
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
    Registry, RegistryServiceTest,
    ::testing::Values(ServiceCase{"quorix.registry.v1.ArtifactService",
                                  "registry",
                                  {"Get(GetArtifactRequest) Artifact",
                                   "List(ListArtifactsRequest) ListArtifactsResponse",
                                   "Delete(DeleteArtifactRequest) quorix.common.v1.Operation"}},
                      ServiceCase{"quorix.registry.v1.RegistryService",
                                  "registry",
                                  {"Get(GetRegistryRequest) Registry",
                                   "GetByName(quorix.common.v1.GetByNameRequest) Registry",
                                   "List(ListRegistriesRequest) ListRegistriesResponse",
                                   "Create(CreateRegistryRequest) quorix.common.v1.Operation",
                                   "Update(UpdateRegistryRequest) quorix.common.v1.Operation",
                                   "Delete(DeleteRegistryRequest) quorix.common.v1.Operation"}}));

struct OrderCase {
  std::string message;
  std::vector<int> numbers;  // in declaration order
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.message; }

class RegistryDeclarationOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped; no VPC message reserves a number or name.
TEST_P(RegistryDeclarationOrderTest, KeepsSchemaOrder) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(DeclaredNumbers(*message), ElementsAreArray(GetParam().numbers));
}

struct RulesCase {
  std::string field;
  std::string rules;
};

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.field; }

class RegistryFieldRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(RegistryFieldRulesTest, AsTheSchemaMarksThem) {
  const pb::FieldDescriptor* field = Field(GetParam().field);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(Rules(*field), GetParam().rules);
}

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryDeclarationOrderTest,
    ::testing::Values(OrderCase{"quorix.registry.v1.Artifact", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      OrderCase{"quorix.registry.v1.RegistryStatus", {10, 11, 15}},
                      OrderCase{"quorix.registry.v1.DeleteRegistryRequest", {1, 2}}));

// No reservations, oneofs, explicit presence, message options or custom JSON names, and
// nothing that a log sanitizer would change.
TEST(RegistrySchemaTest, PlainMessages) {
  std::vector<const pb::Descriptor*> messages = MessagesOfPackage("quorix.registry.v1");
  EXPECT_EQ(messages.size(), 14u);
  for (const pb::Descriptor* message : messages) {
    SCOPED_TRACE(message->full_name());
    EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0);
    EXPECT_EQ(message->oneof_decl_count(), 0);
    EXPECT_EQ(message->options().ByteSizeLong(), 0u);
    EXPECT_FALSE(HasSanitizer(*message));
    for (int i = 0; i < message->field_count(); ++i) {
      EXPECT_FALSE(message->field(i)->has_json_name()) << message->field(i)->name();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryFieldRulesTest,
    ::testing::Values(
        RulesCase{"quorix.registry.v1.Artifact.id", "vrid artifact"},
        RulesCase{"quorix.registry.v1.Artifact.type", ""},
        RulesCase{"quorix.registry.v1.GetArtifactRequest.id", "required; vrid artifact"},
        RulesCase{"quorix.registry.v1.ListArtifactsRequest.parent_id", "vrid registry"},
        RulesCase{"quorix.registry.v1.DeleteArtifactRequest.id", "required; vrid artifact"},
        RulesCase{"quorix.registry.v1.Registry.metadata", "required; parent vrid project"},
        RulesCase{"quorix.registry.v1.Registry.spec", "required"},
        RulesCase{"quorix.registry.v1.Registry.status", "OUTPUT_ONLY"},
        RulesCase{"quorix.registry.v1.RegistrySpec.images_count", "OUTPUT_ONLY"},
        RulesCase{"quorix.registry.v1.RegistryStatus.images_count", ""},
        RulesCase{"quorix.registry.v1.GetRegistryRequest.id", "required; vrid registry"},
        RulesCase{"quorix.registry.v1.ListRegistriesRequest.parent_id", "vrid project"},
        RulesCase{"quorix.registry.v1.CreateRegistryRequest.metadata", "parent vrid project"},
        RulesCase{"quorix.registry.v1.CreateRegistryRequest.spec", ""},
        RulesCase{"quorix.registry.v1.UpdateRegistryRequest.metadata", "parent vrid project"},
        RulesCase{"quorix.registry.v1.DeleteRegistryRequest.id", "required; vrid registry"},
        RulesCase{"quorix.registry.v1.DeleteRegistryRequest.force", ""}));

// Neither enum has an unspecified value: an unset type reads as a blob, an unset state
// as creating.
TEST(RegistrySchemaTest, EnumsWithoutAnUnspecifiedValue) {
  EXPECT_THAT(ValuesOf("quorix.registry.v1.Artifact.Type"),
              ElementsAre("BLOB=0", "MANIFEST=1", "DEB_PACKAGE=2", "MANIFEST_LIST=3",
                          "RELEASE_INDEX=4", "PACKAGE_INDEX=5", "GZIPPED_PACKAGE_INDEX=6"));
  EXPECT_THAT(ValuesOf("quorix.registry.v1.Artifact.Status"),
              ElementsAre("STATUS_UNSPECIFIED=0", "ACTIVE=1", "DELETING=2"));
  EXPECT_THAT(ValuesOf("quorix.registry.v1.RegistryStatus.State"),
              ElementsAre("CREATING=0", "ACTIVE=1", "DELETING=2", "SUSPENDED=3"));
}

}  // namespace
}  // namespace vosdk::proto
