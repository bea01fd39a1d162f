// The IAM v2 schema as the registry holds it after start-up: its files with their
// imports and declarations, its enums, the options that other parts of the client read,
// the wire numbering that differs between look-alike messages, and the four content-free
// access-definition files registered beside it. A mismatch here is a fault in the .proto
// files.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "quorix/iam/v2/access_key.pb.h"
#include "quorix/iam/v2/access_key_service.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "quorix/iam/v2/tenant_service.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace {

namespace pb = google::protobuf;
namespace v2 = quorix::iam::v2;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

constexpr std::string_view kCensusPackage = "quorix.iam.v2";
constexpr std::string_view kAccessDefinitionPackage = "quorix.iam.v1.accessdefinition";

// The registered files of a package, by path.
std::vector<const pb::FileDescriptor*> FilesOf(std::string_view package) {
  std::vector<const pb::FileDescriptor*> files;
  for (const std::string& path : vosdk::proto::FilesOfPackage(package)) {
    files.push_back(vosdk::proto::schema_testing::Pool().FindFileByName(path));
  }
  return files;
}

void ForEachMessage(const pb::Descriptor* d, const auto& visit) {
  visit(d);
  for (int i = 0; i < d->nested_type_count(); ++i) ForEachMessage(d->nested_type(i), visit);
}

void ForEachMessage(const pb::FileDescriptor* f, const auto& visit) {
  for (int i = 0; i < f->message_type_count(); ++i) ForEachMessage(f->message_type(i), visit);
}

// One schema file: imports in order, top-level declarations in declaration order.
struct FileShape {
  std::string path;
  std::vector<std::string> imports;
  std::vector<std::string> messages;
  std::vector<std::string> enums;  // top-level and nested, full names relative to the package
  std::vector<std::string> services;
};

FileShape ShapeOf(const pb::FileDescriptor* f) {
  FileShape shape;
  shape.path = f->name();
  for (int i = 0; i < f->dependency_count(); ++i) shape.imports.push_back(f->dependency(i)->name());
  for (int i = 0; i < f->message_type_count(); ++i) {
    shape.messages.push_back(f->message_type(i)->name());
  }
  for (int i = 0; i < f->enum_type_count(); ++i) shape.enums.push_back(f->enum_type(i)->name());
  ForEachMessage(f, [&](const pb::Descriptor* d) {
    for (int i = 0; i < d->enum_type_count(); ++i) {
      shape.enums.push_back(d->name() + "." + d->enum_type(i)->name());
    }
  });
  for (int i = 0; i < f->service_count(); ++i) shape.services.push_back(f->service(i)->name());
  return shape;
}

TEST(IamV2Census, TheSixFilesWithTheirImportsAndDeclarationsInOrder) {
  std::vector<FileShape> want = {
      {"quorix/iam/v2/access_key.proto",
       {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
        "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
        "quorix/iam/v1/access.proto"},
       {"AccessKey", "AccessKeySpec", "AccessKeyStatus"},
       {"SecretDeliveryMode", "AccessKeyStatus.State"},
       {}},
      {"quorix/iam/v2/access_key_service.proto",
       {"quorix/annotations.proto", "quorix/common/v1/metadata.proto",
        "quorix/common/v1/operation.proto", "quorix/iam/v1/access.proto",
        "quorix/iam/v2/access_key.proto"},
       {"CreateAccessKeyRequest", "GetAccessKeyRequest", "GetAccessKeySecretRequest",
        "GetAccessKeyByAwsIdRequest", "ListAccessKeysRequest", "ListAccessKeysByAccountRequest",
        "UpdateAccessKeyRequest", "ActivateAccessKeyRequest", "DeactivateAccessKeyRequest",
        "ActivateAccessKeyByAwsIdRequest", "DeactivateAccessKeyByAwsIdRequest",
        "DeleteAccessKeyRequest", "DeleteAccessKeyByAwsIdRequest", "GetAccessKeySecretResponse",
        "ListAccessKeysResponse"},
       {},
       {"AccessKeyService"}},
      {"quorix/iam/v2/project.proto",
       {"buf/validate/validate.proto", "quorix/annotations.proto",
        "quorix/common/v1/metadata.proto"},
       {"Project", "ProjectSpec", "ProjectStatus"},
       {"ProjectStatus.ProjectState"},
       {}},
      {"quorix/iam/v2/project_service.proto",
       {"buf/validate/validate.proto", "quorix/annotations.proto",
        "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
        "quorix/iam/v2/project.proto"},
       {"CreateProjectRequest", "GetProjectRequest", "GetProjectByNameRequest",
        "ListProjectsRequest", "UpdateProjectRequest", "DeleteProjectRequest",
        "ListProjectsResponse"},
       {},
       {"ProjectService"}},
      {"quorix/iam/v2/tenant.proto",
       {"buf/validate/validate.proto", "quorix/annotations.proto",
        "quorix/common/v1/metadata.proto"},
       {"Tenant", "TenantSpec", "TenantStatus"},
       {"TenantStatus.TenantState"},
       {}},
      {"quorix/iam/v2/tenant_service.proto",
       {"buf/validate/validate.proto", "quorix/annotations.proto",
        "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
        "quorix/iam/v2/tenant.proto"},
       {"GetTenantRequest", "GetTenantByNameRequest", "UpdateTenantRequest", "ListTenantsRequest",
        "ListTenantsResponse"},
       {},
       {"TenantService"}},
  };
  std::vector<const pb::FileDescriptor*> files = FilesOf(kCensusPackage);
  ASSERT_EQ(files.size(), want.size())
      << testing::PrintToString(vosdk::proto::FilesOfPackage(kCensusPackage));
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i]->syntax(), pb::FileDescriptor::SYNTAX_PROTO3) << files[i]->name();
    FileShape got = ShapeOf(files[i]);
    EXPECT_EQ(got.path, want[i].path);
    EXPECT_THAT(got.imports, ElementsAreArray(want[i].imports)) << want[i].path;
    EXPECT_THAT(got.messages, ElementsAreArray(want[i].messages)) << want[i].path;
    EXPECT_THAT(got.enums, ElementsAreArray(want[i].enums)) << want[i].path;
    EXPECT_THAT(got.services, ElementsAreArray(want[i].services)) << want[i].path;
  }
}

TEST(IamV2Census, CountsOfThePackage) {
  EXPECT_EQ(
      vosdk::proto::CensusOfPackage(kCensusPackage),
      (vosdk::proto::Census{.files = 6, .messages = 36, .enums = 4, .services = 3, .methods = 23}));
}

// Values of one enum in declaration order, as "NAME=number".
std::vector<std::string> ValuesOf(const pb::EnumDescriptor* e) {
  std::vector<std::string> values;
  for (int i = 0; i < e->value_count(); ++i) {
    values.push_back(e->value(i)->name() + "=" + std::to_string(e->value(i)->number()));
  }
  return values;
}

TEST(IamV2Census, EnumValuesAndNumbers) {
  EXPECT_THAT(ValuesOf(v2::SecretDeliveryMode_descriptor()),
              ElementsAre("UNSPECIFIED=0", "INLINE=1", "KEEP_CASK=2", "EXPLICIT=3"));
  EXPECT_THAT(ValuesOf(v2::AccessKeyStatus_State_descriptor()),
              ElementsAre("STATE_UNSPECIFIED=0", "ACTIVE=1", "INACTIVE=2", "EXPIRED=3",
                          "DELETING=4", "DELETED=5"));
  // PURGING exists only for projects, so from CREATED on the tenant numbers are one lower.
  EXPECT_THAT(ValuesOf(v2::ProjectStatus_ProjectState_descriptor()),
              ElementsAre("STATE_UNSPECIFIED=0", "CREATING=1", "ACTIVE=2", "PURGING=3", "CREATED=4",
                          "ACTIVATING=5", "PARKING=6", "PARKED=7"));
  EXPECT_THAT(ValuesOf(v2::TenantStatus_TenantState_descriptor()),
              ElementsAre("STATE_UNSPECIFIED=0", "CREATING=1", "ACTIVE=2", "CREATED=3",
                          "ACTIVATING=4", "PARKING=5", "PARKED=6"));
}

TEST(IamV2Census, EnumValuesPrintByNameOrAsTheirNumber) {
  using vosdk::proto::textformat::EnumText;
  EXPECT_EQ(EnumText(v2::KEEP_CASK), "KEEP_CASK");
  EXPECT_EQ(EnumText(static_cast<v2::SecretDeliveryMode>(9)), "9");
  EXPECT_EQ(EnumText(static_cast<v2::ProjectStatus_ProjectState>(3)), "PURGING");
  EXPECT_EQ(EnumText(static_cast<v2::TenantStatus_TenantState>(3)), "CREATED");
  EXPECT_EQ(EnumText(static_cast<v2::AccessKeyStatus_State>(6)), "6");
}

// The marks of a field that the client reads, as one text ("required", "IMMUTABLE",
// "sensitive" …, joined by ","); empty for an unmarked field.
std::string MarksOf(const pb::FieldDescriptor* field) {
  const pb::FieldOptions& o = field->options();
  std::vector<std::string> marks;
  if (o.GetExtension(buf::validate::field).required()) marks.push_back("required");
  for (int i = 0; i < o.ExtensionSize(quorix::field_behavior); ++i) {
    marks.push_back(quorix::FieldBehavior_Name(o.GetExtension(quorix::field_behavior, i)));
  }
  if (o.GetExtension(quorix::sensitive)) marks.push_back("sensitive");
  if (o.GetExtension(quorix::credentials)) marks.push_back("credentials");
  if (o.HasExtension(quorix::vrid)) marks.push_back("vrid");
  if (o.ExtensionSize(quorix::subfield_settings) > 0) marks.push_back("subfield_settings");
  if (o.deprecated() || o.HasExtension(quorix::field_deprecation_details)) {
    marks.push_back("deprecated");
  }
  std::string text;
  for (const std::string& m : marks) text += (text.empty() ? "" : ",") + m;
  return text;
}

// lower_snake to lowerCamel: the standard JSON name.
std::string StandardJsonName(const std::string& name) {
  std::string json;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
    } else {
      json += upper ? static_cast<char>(std::toupper(c)) : c;
      upper = false;
    }
  }
  return json;
}

TEST(IamV2Census, FieldOptionsThatTheClientReads) {
  std::map<std::string, std::string> want = {
      {"AccessKey.metadata", "required"},
      {"AccessKey.spec", "required"},
      {"AccessKey.status", "OUTPUT_ONLY"},
      {"AccessKeySpec.account", "IMMUTABLE"},
      {"AccessKeySpec.expires_at", "IMMUTABLE"},
      {"AccessKeySpec.secret_delivery_mode", "IMMUTABLE"},
      {"AccessKeyStatus.secret", "sensitive"},
      {"GetAccessKeySecretResponse.secret", "sensitive"},
      {"Project.metadata", "required"},
      {"Project.spec", "required"},
      {"Project.status", "OUTPUT_ONLY"},
      {"GetProjectByNameRequest.parent_id", "required"},
      {"GetProjectByNameRequest.name", "required"},
      {"Tenant.metadata", "required"},
      {"Tenant.spec", "required"},
      {"Tenant.status", "OUTPUT_ONLY"},
      {"GetTenantByNameRequest.name", "required"},
  };
  std::map<std::string, std::string> got;
  for (const pb::FileDescriptor* f : FilesOf(kCensusPackage)) {
    ForEachMessage(f, [&](const pb::Descriptor* d) {
      EXPECT_EQ(d->oneof_decl_count(), 0) << d->full_name() << " declares a oneof";
      for (int i = 0; i < d->field_count(); ++i) {
        const pb::FieldDescriptor* field = d->field(i);
        EXPECT_FALSE(field->has_presence() &&
                     field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE)
            << field->full_name() << " is optional";
        EXPECT_EQ(field->json_name(), StandardJsonName(field->name())) << field->full_name();
        EXPECT_FALSE(field->has_json_name()) << field->full_name();
        if (std::string marks = MarksOf(field); !marks.empty()) {
          got[d->name() + "." + field->name()] = marks;
        }
      }
    });
  }
  EXPECT_THAT(got, UnorderedElementsAreArray(want));
}

TEST(IamV2Census, MessageAndServiceOptions) {
  std::map<std::string, std::string> resource_behaviors;
  std::map<std::string, std::string> labels;
  for (const pb::FileDescriptor* f : FilesOf(kCensusPackage)) {
    EXPECT_FALSE(f->options().deprecated()) << f->name();
    ForEachMessage(f, [&](const pb::Descriptor* d) {
      EXPECT_FALSE(d->options().deprecated()) << d->full_name();
      EXPECT_FALSE(d->options().HasExtension(quorix::message_deprecation_details));
      const pb::MessageOptions& o = d->options();
      for (int i = 0; i < o.ExtensionSize(quorix::resource_behavior); ++i) {
        resource_behaviors[d->name()] +=
            quorix::ResourceBehavior_Name(o.GetExtension(quorix::resource_behavior, i));
      }
    });
    for (int i = 0; i < f->service_count(); ++i) {
      const pb::ServiceDescriptor* s = f->service(i);
      EXPECT_FALSE(s->options().deprecated()) << s->full_name();
      EXPECT_FALSE(s->options().HasExtension(quorix::service_deprecation_details));
      labels[s->full_name()] = s->options().GetExtension(quorix::api_service_name);
      for (int j = 0; j < s->method_count(); ++j) {
        const pb::MethodOptions& o = s->method(j)->options();
        EXPECT_FALSE(o.deprecated()) << s->method(j)->full_name();
        EXPECT_EQ(o.ExtensionSize(quorix::method_behavior), 0) << s->method(j)->full_name();
        EXPECT_EQ(o.ExtensionSize(quorix::request_fields), 0) << s->method(j)->full_name();
      }
    }
  }
  EXPECT_THAT(
      resource_behaviors,
      UnorderedElementsAreArray(std::map<std::string, std::string>{{"AccessKey", "UNNAMED"}}));
  EXPECT_THAT(labels, UnorderedElementsAreArray(std::map<std::string, std::string>{
                          {"quorix.iam.v2.AccessKeyService", "cpl.iam"},
                          {"quorix.iam.v2.ProjectService", "cpl.iam"},
                          {"quorix.iam.v2.TenantService", "cpl.iam"}}));
}

TEST(IamV2Census, LookAlikeListRequestsNumberTheirFieldsDifferently) {
  // ListTenantsRequest has no parent_id, so page_size is field 1 there and 2 elsewhere.
  v2::ListTenantsRequest tenants;
  tenants.set_page_size(5);
  EXPECT_EQ(tenants.SerializeAsString(), std::string("\x08\x05", 2));
  v2::ListProjectsRequest projects;
  projects.set_page_size(5);
  EXPECT_EQ(projects.SerializeAsString(), std::string("\x10\x05", 2));
  v2::ListAccessKeysRequest keys;
  keys.set_page_size(5);
  EXPECT_EQ(keys.SerializeAsString(), std::string("\x10\x05", 2));
}

TEST(IamV2Census, ZeroValuesStayOffTheWire) {
  v2::AccessKeySpec spec;
  spec.set_description("d");
  spec.set_secret_delivery_mode(v2::UNSPECIFIED);
  EXPECT_EQ(spec.SerializeAsString(),
            "\x1a\x01"
            "d");
  v2::AccessKeySpec decoded;
  ASSERT_TRUE(decoded.ParseFromString(spec.SerializeAsString()));
  EXPECT_EQ(decoded.secret_delivery_mode(), v2::UNSPECIFIED);

  spec.set_secret_delivery_mode(v2::KEEP_CASK);
  EXPECT_EQ(spec.SerializeAsString(),
            "\x1a\x01"
            "d"
            "\x20\x02");

  v2::DeleteProjectRequest del;
  del.set_id("p");
  del.set_dry_run(false);
  EXPECT_EQ(del.SerializeAsString(), "\x0a\x01p");
  del.set_dry_run(true);
  EXPECT_EQ(del.SerializeAsString(), "\x0a\x01p\x10\x01");
}

TEST(IamV2Census, AnUnknownFieldSurvivesDecodingAndEncoding) {
  // id "p", then field 9 (unknown to the message) as the varint 7.
  const std::string wire("\x0a\x01p\x48\x07", 5);
  v2::GetTenantRequest request;
  ASSERT_TRUE(request.ParseFromString(wire));
  EXPECT_EQ(request.id(), "p");
  EXPECT_EQ(request.SerializeAsString(), wire);
}

TEST(AccessDefinitionCensus, FourContentFreeFilesKnownByPathAndPackage) {
  const std::vector<std::string> want = {
      "quorix/iam/v1/accessdefinition/existing_service_account_impersonation_access.proto",
      "quorix/iam/v1/accessdefinition/group_projection_access.proto",
      "quorix/iam/v1/accessdefinition/impersonation_access.proto",
      "quorix/iam/v1/accessdefinition/impersonation_group_access.proto",
  };
  EXPECT_THAT(vosdk::proto::FilesOfPackage(kAccessDefinitionPackage), ElementsAreArray(want));
  EXPECT_EQ(vosdk::proto::CensusOfPackage(kAccessDefinitionPackage),
            (vosdk::proto::Census{.files = 4, .content_free_files = 4}));
  for (const std::string& path : want) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* f = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->package(), kAccessDefinitionPackage);
    EXPECT_EQ(f->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(f->dependency_count(), 0);
    EXPECT_EQ(f->message_type_count(), 0);
    EXPECT_EQ(f->enum_type_count(), 0);
    EXPECT_EQ(f->service_count(), 0);
    EXPECT_EQ(f->extension_count(), 0);
  }
  // No schema file imports them.
  for (const std::string& path : vosdk::proto::RegisteredFiles()) {
    const pb::FileDescriptor* f = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < f->dependency_count(); ++i) {
      EXPECT_THAT(want, testing::Not(testing::Contains(f->dependency(i)->name())))
          << f->name() << " imports it";
    }
  }
}

}  // namespace
