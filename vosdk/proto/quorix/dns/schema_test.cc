// The DNS schema as the registry holds it after start-up: quorix.dns.v1 (zones and
// records) and the content-free files of quorix.dns.infra.v1 and quorix.dns.v1alpha1. The
// figures, names and rules are the schema's own; a mismatch means a file, message, option
// or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::ValuesIn;

constexpr CensusCase kPackageCensus[] = {
    {"quorix.dns.v1",
     {.files = 5,
      .content_free_files = 1,
      .messages = 21,
      .enums = 1,
      .services = 2,
      .methods = 13}},
    {"quorix.dns.infra.v1", {.files = 2, .content_free_files = 2}},
    {"quorix.dns.v1alpha1", {.files = 4, .content_free_files = 4}},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaPackageCensusTest, ValuesIn(kPackageCensus));

constexpr CensusCase kFileCensus[] = {
    {"quorix/dns/infra/v1/record_service.proto", kContentFree},
    {"quorix/dns/infra/v1/zone_service.proto", kContentFree},
    {"quorix/dns/v1/record.proto", {.files = 1, .messages = 9, .enums = 1}},
    {"quorix/dns/v1/record_service.proto", {.files = 1, .services = 1, .methods = 6}},
    {"quorix/dns/v1/spec.proto", kContentFree},
    {"quorix/dns/v1/zone.proto", {.files = 1, .messages = 11}},
    {"quorix/dns/v1/zone_service.proto", {.files = 1, .messages = 1, .services = 1, .methods = 7}},
    {"quorix/dns/v1alpha1/record.proto", kContentFree},
    {"quorix/dns/v1alpha1/record_service.proto", kContentFree},
    {"quorix/dns/v1alpha1/zone.proto", kContentFree},
    {"quorix/dns/v1alpha1/zone_service.proto", kContentFree},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaFileCensusTest, ValuesIn(kFileCensus));

constexpr ContentFreeCase kContentFreeFiles[] = {
    {"quorix/dns/v1/spec.proto", "quorix.dns.v1"},
    {"quorix/dns/infra/v1/record_service.proto", "quorix.dns.infra.v1"},
    {"quorix/dns/infra/v1/zone_service.proto", "quorix.dns.infra.v1"},
    {"quorix/dns/v1alpha1/record.proto", "quorix.dns.v1alpha1"},
    {"quorix/dns/v1alpha1/record_service.proto", "quorix.dns.v1alpha1"},
    {"quorix/dns/v1alpha1/zone.proto", "quorix.dns.v1alpha1"},
    {"quorix/dns/v1alpha1/zone_service.proto", "quorix.dns.v1alpha1"},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaContentFreeFileTest, ValuesIn(kContentFreeFiles));

constexpr FileShape kFileShapes[] = {
    {"quorix/dns/v1/record.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Record", "RecordSpec", "RecordStatus", "GetRecordRequest", "ListRecordsRequest",
      "ListRecordsResponse", "CreateRecordRequest", "UpdateRecordRequest", "DeleteRecordRequest"},
     {"RecordSpec.RecordType"},
     {}},
    {"quorix/dns/v1/record_service.proto",
     {"quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/dns/v1/record.proto"},
     {},
     {},
     {"RecordService"}},
    {"quorix/dns/v1/zone.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Zone", "ZoneSpec", "VpcZoneScope", "SoaSpec", "ZoneStatus", "GetZoneRequest",
      "ListZonesRequest", "ListZonesResponse", "CreateZoneRequest", "UpdateZoneRequest",
      "DeleteZoneRequest"},
     {},
     {}},
    {"quorix/dns/v1/zone_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/dns/v1/zone.proto"},
     {"ListZonesByNetworkRequest"},
     {},
     {"ZoneService"}},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaFileShapeTest, ValuesIn(kFileShapes));

// The zones' ListByNetwork is the one paginated method of the package.
INSTANTIATE_TEST_SUITE_P(
    Dns, SchemaServiceTest,
    ::testing::Values(ServiceCase{"quorix.dns.v1.RecordService",
                                  "dns",
                                  {"Get(GetRecordRequest) Record",
                                   "GetByName(quorix.common.v1.GetByNameRequest) Record",
                                   "List(ListRecordsRequest) ListRecordsResponse",
                                   "Create(CreateRecordRequest) quorix.common.v1.Operation",
                                   "Update(UpdateRecordRequest) quorix.common.v1.Operation",
                                   "Delete(DeleteRecordRequest) quorix.common.v1.Operation"}},
                      ServiceCase{"quorix.dns.v1.ZoneService",
                                  "dns",
                                  {"Get(GetZoneRequest) Zone",
                                   "GetByName(quorix.common.v1.GetByNameRequest) Zone",
                                   "List(ListZonesRequest) ListZonesResponse",
                                   "ListByNetwork(ListZonesByNetworkRequest) ListZonesResponse",
                                   "Create(CreateZoneRequest) quorix.common.v1.Operation",
                                   "Update(UpdateZoneRequest) quorix.common.v1.Operation",
                                   "Delete(DeleteZoneRequest) quorix.common.v1.Operation"},
                                  {"ListByNetwork"}}));

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped.
constexpr OrderCase kDeclarationOrders[] = {
    {"quorix.dns.v1.RecordSpec", {1, 2, 3, 4, 6}}, {"quorix.dns.v1.RecordStatus", {1, 2, 100}},
    {"quorix.dns.v1.ZoneSpec", {1, 12, 30}},       {"quorix.dns.v1.SoaSpec", {30}},
    {"quorix.dns.v1.ZoneStatus", {20, 100}},       {"quorix.dns.v1.DeleteRecordRequest", {1, 2, 3}},
    {"quorix.dns.v1.DeleteZoneRequest", {1, 2}},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaDeclarationOrderTest, ValuesIn(kDeclarationOrders));

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr RulesCase kRules[] = {
    {"quorix.dns.v1.Record.metadata", "parent vrid dnszone"},
    {"quorix.dns.v1.RecordSpec.relative_name", "rule relative_name_format; required; IMMUTABLE"},
    {"quorix.dns.v1.RecordSpec.type", "required; IMMUTABLE"},
    {"quorix.dns.v1.RecordSpec.ttl", ""},
    {"quorix.dns.v1.RecordSpec.data", "required"},
    {"quorix.dns.v1.RecordSpec.deletion_protection", ""},
    {"quorix.dns.v1.GetRecordRequest.id", "required; vrid dnsrecord"},
    {"quorix.dns.v1.GetRecordRequest.resource_version", "int64 {gte: 0}"},
    {"quorix.dns.v1.ListRecordsRequest.parent_id", "required; vrid dnszone"},
    {"quorix.dns.v1.CreateRecordRequest.metadata",
     "rule metadata_name; required; parent vrid dnszone"},
    {"quorix.dns.v1.CreateRecordRequest.spec", "required"},
    {"quorix.dns.v1.UpdateRecordRequest.metadata", "rule metadata_name; parent vrid dnszone"},
    {"quorix.dns.v1.UpdateRecordRequest.spec", ""},
    {"quorix.dns.v1.DeleteRecordRequest.id", "required; vrid dnsrecord"},
    {"quorix.dns.v1.DeleteRecordRequest.resource_version", "int64 {gte: 0}"},
    {"quorix.dns.v1.DeleteRecordRequest.force", ""},
    {"quorix.dns.v1.Zone.metadata", "parent vrid project"},
    {"quorix.dns.v1.ZoneSpec.domain_name", "rule domain_name_format; required; IMMUTABLE"},
    {"quorix.dns.v1.ZoneSpec.vpc", ""},
    {"quorix.dns.v1.ZoneSpec.soa_spec", ""},
    {"quorix.dns.v1.VpcZoneScope.primary_network_id", "required; IMMUTABLE; vrid vpcnetwork"},
    {"quorix.dns.v1.GetZoneRequest.id", "required; vrid dnszone"},
    {"quorix.dns.v1.GetZoneRequest.resource_version", "int64 {gte: 0}"},
    {"quorix.dns.v1.ListZonesRequest.parent_id", "required; vrid project"},
    {"quorix.dns.v1.CreateZoneRequest.metadata",
     "rule metadata_name; required; parent vrid project"},
    {"quorix.dns.v1.CreateZoneRequest.spec", "required"},
    {"quorix.dns.v1.UpdateZoneRequest.metadata", "rule metadata_name; parent vrid project"},
    {"quorix.dns.v1.DeleteZoneRequest.id", "required; vrid dnszone"},
    {"quorix.dns.v1.DeleteZoneRequest.resource_version", "int64 {gte: 0}"},
    {"quorix.dns.v1.ListZonesByNetworkRequest.network_id", "required; vrid vpcnetwork"},
};
INSTANTIATE_TEST_SUITE_P(Dns, SchemaFieldRulesTest, ValuesIn(kRules));

TEST(DnsSchemaTest, NoReservationsNoMapsNoOptionalsNoCustomJsonNames) {
  ExpectPlainMessages("quorix.dns.v1");
}

// The one oneof of the package: every zone is a VPC zone.
TEST(DnsSchemaTest, ZoneScopeIsARequiredOneofOfOneMember) {
  std::vector<std::string> oneofs;
  for (const pb::OneofDescriptor* oneof : OneofsOfPackage("quorix.dns.v1")) {
    oneofs.push_back(oneof->full_name());
  }
  EXPECT_THAT(oneofs, ElementsAre("quorix.dns.v1.ZoneSpec.scope"));
  const pb::OneofDescriptor* scope = Pool().FindOneofByName("quorix.dns.v1.ZoneSpec.scope");
  ASSERT_NE(scope, nullptr);
  EXPECT_TRUE(scope->options().GetExtension(buf::validate::oneof).required());
  ASSERT_EQ(scope->field_count(), 1);
  EXPECT_EQ(scope->field(0)->name(), "vpc");
  EXPECT_EQ(scope->field(0)->message_type()->full_name(), "quorix.dns.v1.VpcZoneScope");
}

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
  for (const pb::FieldDescriptor* field : FieldsOfPackage("quorix.dns.v1")) {
    std::vector<std::string> rules = CelRules(*field);
    if (!rules.empty()) got[field->full_name()] = rules;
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

// The schema's own record-type numbers, not the DNS type codes.
TEST(DnsSchemaTest, RecordTypeNumbers) {
  EXPECT_THAT(ValuesOf("quorix.dns.v1.RecordSpec.RecordType"),
              ElementsAre("RECORD_TYPE_UNSPECIFIED=0", "A=1", "AAAA=2", "PTR=3", "CNAME=4", "MX=5",
                          "TXT=6", "SRV=7", "NS=8", "SOA=9", "CAA=10", "SVCB=11", "HTTPS=12"));
}

TEST(DnsSchemaTest, NoMessageHasASanitizer) {
  int messages = 0;
  EXPECT_THAT(SanitizedMessages("quorix.dns.v1", &messages), IsEmpty());
  EXPECT_EQ(messages, 21);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
