// The DNS schema as the registry holds it after start-up: quorix.dns.v1 (zones and
// records) and the content-free files of quorix.dns.infra.v1 and quorix.dns.v1alpha1. The
// figures, names and rules are the schema's own; a mismatch means a file, message, option
// or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <set>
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

class DnsPackageCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(DnsPackageCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dns, DnsPackageCensusTest,
    ::testing::Values(CensusCase{"quorix.dns.v1",
                                 {.files = 5,
                                  .content_free_files = 1,
                                  .messages = 21,
                                  .enums = 1,
                                  .services = 2,
                                  .methods = 13}},
                      CensusCase{"quorix.dns.infra.v1", {.files = 2, .content_free_files = 2}},
                      CensusCase{"quorix.dns.v1alpha1", {.files = 4, .content_free_files = 4}}));

class DnsFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(DnsFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dns, DnsFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/dns/infra/v1/record_service.proto", kContentFree},
        CensusCase{"quorix/dns/infra/v1/zone_service.proto", kContentFree},
        CensusCase{"quorix/dns/v1/record.proto", {.files = 1, .messages = 9, .enums = 1}},
        CensusCase{"quorix/dns/v1/record_service.proto", {.files = 1, .services = 1, .methods = 6}},
        CensusCase{"quorix/dns/v1/spec.proto", kContentFree},
        CensusCase{"quorix/dns/v1/zone.proto", {.files = 1, .messages = 11}},
        CensusCase{"quorix/dns/v1/zone_service.proto",
                   {.files = 1, .messages = 1, .services = 1, .methods = 7}},
        CensusCase{"quorix/dns/v1alpha1/record.proto", kContentFree},
        CensusCase{"quorix/dns/v1alpha1/record_service.proto", kContentFree},
        CensusCase{"quorix/dns/v1alpha1/zone.proto", kContentFree},
        CensusCase{"quorix/dns/v1alpha1/zone_service.proto", kContentFree}));

// The files that declare nothing resolve by path, each with its package and no imports.
TEST(DnsSchemaTest, ContentFreeFilesResolveByPath) {
  const std::map<std::string, std::string> files = {
      {"quorix/dns/v1/spec.proto", "quorix.dns.v1"},
      {"quorix/dns/infra/v1/record_service.proto", "quorix.dns.infra.v1"},
      {"quorix/dns/infra/v1/zone_service.proto", "quorix.dns.infra.v1"},
      {"quorix/dns/v1alpha1/record.proto", "quorix.dns.v1alpha1"},
      {"quorix/dns/v1alpha1/record_service.proto", "quorix.dns.v1alpha1"},
      {"quorix/dns/v1alpha1/zone.proto", "quorix.dns.v1alpha1"},
      {"quorix/dns/v1alpha1/zone_service.proto", "quorix.dns.v1alpha1"},
  };
  for (const auto& [path, package] : files) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), package);
    EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->message_type_count() + file->enum_type_count() + file->service_count() +
                  file->extension_count(),
              0);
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

class DnsFileShapeTest : public ::testing::TestWithParam<FileShape> {};

TEST_P(DnsFileShapeTest, ImportsAndDeclarationsInOrder) {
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
    Dns, DnsFileShapeTest,
    ::testing::Values(FileShape{"quorix/dns/v1/record.proto",
                                {"buf/validate/validate.proto", "quorix/annotations.proto",
                                 "quorix/common/v1/metadata.proto"},
                                {"Record", "RecordSpec", "RecordStatus", "GetRecordRequest",
                                 "ListRecordsRequest", "ListRecordsResponse", "CreateRecordRequest",
                                 "UpdateRecordRequest", "DeleteRecordRequest"},
                                {"RecordSpec.RecordType"},
                                {}},
                      FileShape{"quorix/dns/v1/record_service.proto",
                                {"quorix/annotations.proto", "quorix/common/v1/metadata.proto",
                                 "quorix/common/v1/operation.proto", "quorix/dns/v1/record.proto"},
                                {},
                                {},
                                {"RecordService"}},
                      FileShape{"quorix/dns/v1/zone.proto",
                                {"buf/validate/validate.proto", "quorix/annotations.proto",
                                 "quorix/common/v1/metadata.proto"},
                                {"Zone", "ZoneSpec", "VpcZoneScope", "SoaSpec", "ZoneStatus",
                                 "GetZoneRequest", "ListZonesRequest", "ListZonesResponse",
                                 "CreateZoneRequest", "UpdateZoneRequest", "DeleteZoneRequest"},
                                {},
                                {}},
                      FileShape{"quorix/dns/v1/zone_service.proto",
                                {"buf/validate/validate.proto", "quorix/annotations.proto",
                                 "quorix/common/v1/metadata.proto",
                                 "quorix/common/v1/operation.proto", "quorix/dns/v1/zone.proto"},
                                {"ListZonesByNetworkRequest"},
                                {},
                                {"ZoneService"}}));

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

class DnsServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(DnsServiceTest, LabelDeprecationAndUnaryMethodsInOrder) {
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
    Dns, DnsServiceTest,
    ::testing::Values(
        ServiceCase{
            "quorix.dns.v1.RecordService",
            "dns",
            {"Get(GetRecordRequest) Record", "GetByName(quorix.common.v1.GetByNameRequest) Record",
             "List(ListRecordsRequest) ListRecordsResponse",
             "Create(CreateRecordRequest) quorix.common.v1.Operation",
             "Update(UpdateRecordRequest) quorix.common.v1.Operation",
             "Delete(DeleteRecordRequest) quorix.common.v1.Operation"}},
        ServiceCase{
            "quorix.dns.v1.ZoneService",
            "dns",
            {"Get(GetZoneRequest) Zone", "GetByName(quorix.common.v1.GetByNameRequest) Zone",
             "List(ListZonesRequest) ListZonesResponse",
             "ListByNetwork(ListZonesByNetworkRequest) ListZonesResponse METHOD_PAGINATED",
             "Create(CreateZoneRequest) quorix.common.v1.Operation",
             "Update(UpdateZoneRequest) quorix.common.v1.Operation",
             "Delete(DeleteZoneRequest) quorix.common.v1.Operation"}}));

struct OrderCase {
  std::string message;
  std::vector<int> numbers;  // in declaration order
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.message; }

class DnsDeclarationOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped; no VPC message reserves a number or name.
TEST_P(DnsDeclarationOrderTest, KeepsSchemaOrder) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(DeclaredNumbers(*message), ElementsAreArray(GetParam().numbers));
}

INSTANTIATE_TEST_SUITE_P(Dns, DnsDeclarationOrderTest,
                         ::testing::Values(OrderCase{"quorix.dns.v1.RecordSpec", {1, 2, 3, 4, 6}},
                                           OrderCase{"quorix.dns.v1.RecordStatus", {1, 2, 100}},
                                           OrderCase{"quorix.dns.v1.ZoneSpec", {1, 12, 30}},
                                           OrderCase{"quorix.dns.v1.SoaSpec", {30}},
                                           OrderCase{"quorix.dns.v1.ZoneStatus", {20, 100}},
                                           OrderCase{"quorix.dns.v1.DeleteRecordRequest",
                                                     {1, 2, 3}},
                                           OrderCase{"quorix.dns.v1.DeleteZoneRequest", {1, 2}}));

TEST(DnsSchemaTest, NoReservationsNoMapsNoOptionalsNoCustomJsonNames) {
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.dns.v1")) {
    EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0)
        << message->full_name();
    EXPECT_EQ(message->options().ByteSizeLong(), 0u) << message->full_name();
    for (int i = 0; i < message->field_count(); ++i) {
      const pb::FieldDescriptor* field = message->field(i);
      EXPECT_FALSE(field->is_map()) << field->full_name();
      EXPECT_FALSE(field->has_optional_keyword()) << field->full_name();
      EXPECT_FALSE(field->has_json_name()) << field->full_name();
    }
  }
}

// The one oneof of the package: every zone is a VPC zone.
TEST(DnsSchemaTest, ZoneScopeIsARequiredOneofOfOneMember) {
  std::vector<std::string> oneofs;
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.dns.v1")) {
    for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
      oneofs.push_back(message->oneof_decl(i)->full_name());
    }
  }
  EXPECT_THAT(oneofs, ElementsAre("quorix.dns.v1.ZoneSpec.scope"));
  const pb::OneofDescriptor* scope = Pool().FindOneofByName("quorix.dns.v1.ZoneSpec.scope");
  ASSERT_NE(scope, nullptr);
  EXPECT_TRUE(scope->options().GetExtension(buf::validate::oneof).required());
  ASSERT_EQ(scope->field_count(), 1);
  EXPECT_EQ(scope->field(0)->name(), "vpc");
  EXPECT_EQ(scope->field(0)->message_type()->full_name(), "quorix.dns.v1.VpcZoneScope");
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

struct RulesCase {
  std::string field;
  std::string rules;
};

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.field; }

class DnsFieldRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(DnsFieldRulesTest, AsTheSchemaMarksThem) {
  const pb::FieldDescriptor* field = Field(GetParam().field);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(Rules(*field), GetParam().rules);
}

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr std::string_view kNameMessage =
    "metadata.name must start and end with a letter a-z or a digit 0-9, contain only letters "
    "a-z, digits 0-9 and hyphens, and have a length between 1 and 63 characters";
constexpr std::string_view kNameExpression =
    "this.name.matches('^(?:|[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)$')";

// Every CEL rule of the package, on the fields that carry it. The name rule of the four
// create and update requests is not the VPC rule of the same id.
TEST(DnsSchemaTest, CelRules) {
  const std::string name = Cel("metadata_name", kNameMessage, kNameExpression);
  std::map<std::string, std::vector<std::string>> want = {
      {"quorix.dns.v1.RecordSpec.relative_name",
       {Cel("relative_name_format",
            "relative_name must be '@' for zone apex, or a valid relative domain name (e.g. "
            "'a.x-y.zzz')",
            "size(this) < 253 && this.matches('^(?:@|(?:[*]|[a-z0-9_](?:[a-z0-9-_]{0,60}[a-z0-9_]"
            ")*)(?:[.][a-z0-9_](?:[a-z0-9-_]{0,60}[a-z0-9_])*)*)$')")}},
      {"quorix.dns.v1.ZoneSpec.domain_name",
       {Cel("domain_name_format",
            "domain_name must be a fully-qualified domain name with '.' at the end, e.g. 'x.y.z.'",
            "size(this) < 253 && this.matches('^[a-z0-9][-a-z0-9.]*[.]$')")}},
      {"quorix.dns.v1.CreateRecordRequest.metadata", {name}},
      {"quorix.dns.v1.UpdateRecordRequest.metadata", {name}},
      {"quorix.dns.v1.CreateZoneRequest.metadata", {name}},
      {"quorix.dns.v1.UpdateZoneRequest.metadata", {name}},
  };
  std::map<std::string, std::vector<std::string>> got;
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.dns.v1")) {
    for (int i = 0; i < message->field_count(); ++i) {
      std::vector<std::string> rules = CelRules(*message->field(i));
      if (!rules.empty()) got[message->field(i)->full_name()] = rules;
    }
  }
  EXPECT_EQ(got, want);
}

// The name pattern admits the empty name (an update may leave the name alone) or 1 to
// 63 letters a-z, digits and hyphens with a letter or digit at each end. The empty
// alternative is grouped inside the anchors: left bare, "^" alone would match at the
// start of every name and the rule would let each one through.
TEST(DnsSchemaTest, NamePattern) {
  const RE2 pattern("^(?:|[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)$");
  for (const std::string& name : {std::string(), std::string("a"), std::string("web-1"),
                                  std::string("7"), std::string(63, 'a')}) {
    EXPECT_TRUE(RE2::PartialMatch(name, pattern)) << name;
  }
  for (const std::string& name :
       {std::string("-leading"), std::string("trailing-"), std::string("UPPER"),
        std::string("under_score"), std::string("a.b"), std::string(64, 'a')}) {
    EXPECT_FALSE(RE2::PartialMatch(name, pattern)) << name;
  }
  EXPECT_THAT(std::string(kNameExpression), ::testing::HasSubstr(pattern.pattern()));
}

INSTANTIATE_TEST_SUITE_P(
    Dns, DnsFieldRulesTest,
    ::testing::Values(
        RulesCase{"quorix.dns.v1.Record.metadata", "parent vrid dnszone"},
        RulesCase{"quorix.dns.v1.RecordSpec.relative_name",
                  "rule relative_name_format; required; IMMUTABLE"},
        RulesCase{"quorix.dns.v1.RecordSpec.type", "required; IMMUTABLE"},
        RulesCase{"quorix.dns.v1.RecordSpec.ttl", ""},
        RulesCase{"quorix.dns.v1.RecordSpec.data", "required"},
        RulesCase{"quorix.dns.v1.RecordSpec.deletion_protection", ""},
        RulesCase{"quorix.dns.v1.GetRecordRequest.id", "required; vrid dnsrecord"},
        RulesCase{"quorix.dns.v1.GetRecordRequest.resource_version", "int64 {gte: 0}"},
        RulesCase{"quorix.dns.v1.ListRecordsRequest.parent_id", "required; vrid dnszone"},
        RulesCase{"quorix.dns.v1.CreateRecordRequest.metadata",
                  "rule metadata_name; required; parent vrid dnszone"},
        RulesCase{"quorix.dns.v1.CreateRecordRequest.spec", "required"},
        RulesCase{"quorix.dns.v1.UpdateRecordRequest.metadata",
                  "rule metadata_name; parent vrid dnszone"},
        RulesCase{"quorix.dns.v1.UpdateRecordRequest.spec", ""},
        RulesCase{"quorix.dns.v1.DeleteRecordRequest.id", "required; vrid dnsrecord"},
        RulesCase{"quorix.dns.v1.DeleteRecordRequest.resource_version", "int64 {gte: 0}"},
        RulesCase{"quorix.dns.v1.DeleteRecordRequest.force", ""},
        RulesCase{"quorix.dns.v1.Zone.metadata", "parent vrid project"},
        RulesCase{"quorix.dns.v1.ZoneSpec.domain_name",
                  "rule domain_name_format; required; IMMUTABLE"},
        RulesCase{"quorix.dns.v1.ZoneSpec.vpc", ""},
        RulesCase{"quorix.dns.v1.ZoneSpec.soa_spec", ""},
        RulesCase{"quorix.dns.v1.VpcZoneScope.primary_network_id",
                  "required; IMMUTABLE; vrid vpcnetwork"},
        RulesCase{"quorix.dns.v1.GetZoneRequest.id", "required; vrid dnszone"},
        RulesCase{"quorix.dns.v1.GetZoneRequest.resource_version", "int64 {gte: 0}"},
        RulesCase{"quorix.dns.v1.ListZonesRequest.parent_id", "required; vrid project"},
        RulesCase{"quorix.dns.v1.CreateZoneRequest.metadata",
                  "rule metadata_name; required; parent vrid project"},
        RulesCase{"quorix.dns.v1.CreateZoneRequest.spec", "required"},
        RulesCase{"quorix.dns.v1.UpdateZoneRequest.metadata",
                  "rule metadata_name; parent vrid project"},
        RulesCase{"quorix.dns.v1.DeleteZoneRequest.id", "required; vrid dnszone"},
        RulesCase{"quorix.dns.v1.DeleteZoneRequest.resource_version", "int64 {gte: 0}"},
        RulesCase{"quorix.dns.v1.ListZonesByNetworkRequest.network_id",
                  "required; vrid vpcnetwork"}));

// The schema's own record-type numbers, not the DNS type codes.
TEST(DnsSchemaTest, RecordTypeNumbers) {
  EXPECT_THAT(ValuesOf("quorix.dns.v1.RecordSpec.RecordType"),
              ElementsAre("RECORD_TYPE_UNSPECIFIED=0", "A=1", "AAAA=2", "PTR=3", "CNAME=4", "MX=5",
                          "TXT=6", "SRV=7", "NS=8", "SOA=9", "CAA=10", "SVCB=11", "HTTPS=12"));
}

TEST(DnsSchemaTest, NoMessageHasASanitizer) {
  std::vector<const pb::Descriptor*> messages = MessagesOfPackage("quorix.dns.v1");
  EXPECT_EQ(messages.size(), 21u);
  for (const pb::Descriptor* message : messages) {
    EXPECT_FALSE(HasSanitizer(*message)) << message->full_name();
  }
}

}  // namespace
}  // namespace vosdk::proto
