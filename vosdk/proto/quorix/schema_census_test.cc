// The schema as a whole, as the registry holds it after start-up: every file of the root
// package `quorix` and the packages below it, with the figures the platform publishes for
// the whole API (services, unary methods, message types, enums, files that declare
// nothing) and the number of elements that carry each of the platform's options. A file,
// declaration or option lost in any package shows up here as a wrong number.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

const pb::DescriptorPool& Pool() { return vosdk::proto::schema_testing::Pool(); }

// The paths of the registered files of the platform's schema (the validation rules and
// google.rpc are imported, not part of it).
std::vector<std::string> SchemaFiles() {
  std::vector<std::string> out;
  for (const std::string& path : RegisteredFiles()) {
    const std::string& package = Pool().FindFileByName(path)->package();
    if (package == "quorix" || package.starts_with("quorix.")) out.push_back(path);
  }
  return out;
}

bool IsContentFree(const pb::FileDescriptor& file) {
  return file.message_type_count() + file.enum_type_count() + file.service_count() +
             file.extension_count() ==
         0;
}

// Every element of the schema that has options, visited with its full name and options.
// Map entries are the compiler's, and the synthetic oneofs of `optional` fields are no
// oneofs of the schema: both are left out.
struct Visitor {
  std::function<void(const pb::FileDescriptor&)> file = [](const auto&) {};
  std::function<void(const pb::ServiceDescriptor&)> service = [](const auto&) {};
  std::function<void(const pb::MethodDescriptor&)> method = [](const auto&) {};
  std::function<void(const pb::Descriptor&)> message = [](const auto&) {};
  std::function<void(const pb::FieldDescriptor&)> field = [](const auto&) {};
  std::function<void(const pb::OneofDescriptor&)> oneof = [](const auto&) {};
  std::function<void(const pb::EnumDescriptor&)> enum_type = [](const auto&) {};
  std::function<void(const pb::EnumValueDescriptor&)> enum_value = [](const auto&) {};
};

void VisitEnum(const pb::EnumDescriptor& e, const Visitor& v) {
  v.enum_type(e);
  for (int i = 0; i < e.value_count(); ++i) v.enum_value(*e.value(i));
}

void VisitMessage(const pb::Descriptor& m, const Visitor& v) {
  if (m.options().map_entry()) return;
  v.message(m);
  for (int i = 0; i < m.field_count(); ++i) v.field(*m.field(i));
  for (int i = 0; i < m.real_oneof_decl_count(); ++i) v.oneof(*m.oneof_decl(i));
  for (int i = 0; i < m.enum_type_count(); ++i) VisitEnum(*m.enum_type(i), v);
  for (int i = 0; i < m.nested_type_count(); ++i) VisitMessage(*m.nested_type(i), v);
}

void VisitSchema(const Visitor& v) {
  for (const std::string& path : SchemaFiles()) {
    const pb::FileDescriptor& file = *Pool().FindFileByName(path);
    v.file(file);
    for (int i = 0; i < file.service_count(); ++i) {
      v.service(*file.service(i));
      for (int j = 0; j < file.service(i)->method_count(); ++j)
        v.method(*file.service(i)->method(j));
    }
    for (int i = 0; i < file.message_type_count(); ++i) VisitMessage(*file.message_type(i), v);
    for (int i = 0; i < file.enum_type_count(); ++i) VisitEnum(*file.enum_type(i), v);
  }
}

// Adds one to `counts[option]` for each platform option set on `options`.
void CountOptions(const pb::Message& options, std::map<std::string, int>* counts) {
  std::vector<const pb::FieldDescriptor*> set;
  options.GetReflection()->ListFields(options, &set);
  for (const pb::FieldDescriptor* f : set) {
    if (f->is_extension() && f->file()->name() == "quorix/annotations.proto")
      ++(*counts)[f->name()];
  }
}

TEST(SchemaCensusTest, WholeSchema) {
  const Census census = CensusOfFiles(SchemaFiles());
  EXPECT_EQ(census.services, 96) << census;
  EXPECT_EQ(census.methods, 510) << census;
  EXPECT_EQ(census.messages, 1310) << census;
  EXPECT_EQ(census.enums, 182) << census;
  EXPECT_EQ(census.content_free_files, 351) << census;
  // The only extensions of the schema are the 24 options themselves.
  EXPECT_EQ(census.extensions, 24) << census;
}

TEST(SchemaCensusTest, EveryMethodIsUnary) {
  std::vector<std::string> streaming;
  VisitSchema({.method = [&](const pb::MethodDescriptor& m) {
    if (m.client_streaming() || m.server_streaming()) streaming.push_back(m.full_name());
  }});
  EXPECT_THAT(streaming, ::testing::IsEmpty());
}

// The number of elements that carry each option; the options no element carries are
// absent from the map.
TEST(SchemaCensusTest, AnnotatedElementsPerOption) {
  std::map<std::string, int> counts;
  VisitSchema({
      .file = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .service = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .method = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .message = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .field = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .oneof = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .enum_type = [&](const auto& d) { CountOptions(d.options(), &counts); },
      .enum_value = [&](const auto& d) { CountOptions(d.options(), &counts); },
  });
  const std::map<std::string, int> want = {
      {"file_deprecation_details", 17},
      {"api_service_name", 92},
      {"service_deprecation_details", 8},
      {"method_deprecation_details", 3},
      {"method_behavior", 3},
      {"request_fields", 5},
      {"resource_behavior", 21},
      {"message_deprecation_details", 6},
      {"field_behavior", 321},
      {"sensitive", 91},
      {"credentials", 3},
      {"field_deprecation_details", 17},
      {"vrid", 493},
      {"subfield_settings", 9},
      {"oneof_behavior", 5},
      {"enum_value_deprecation_details", 1},
  };
  EXPECT_EQ(counts, want);
}

// How many fields carry each field behaviour, and the behaviour of every annotated oneof.
TEST(SchemaCensusTest, FieldBehaviourUses) {
  std::map<std::string, int> fields;
  std::map<std::string, int> oneofs;
  VisitSchema({
      .field =
          [&](const pb::FieldDescriptor& f) {
            for (int i = 0; i < f.options().ExtensionSize(quorix::field_behavior); ++i)
              ++fields[quorix::FieldBehavior_Name(
                  f.options().GetExtension(quorix::field_behavior, i))];
          },
      .oneof =
          [&](const pb::OneofDescriptor& o) {
            for (int i = 0; i < o.options().ExtensionSize(quorix::oneof_behavior); ++i)
              ++oneofs[quorix::FieldBehavior_Name(
                  o.options().GetExtension(quorix::oneof_behavior, i))];
          },
  });
  EXPECT_EQ(fields, (std::map<std::string, int>{{"IMMUTABLE", 156},
                                                {"IDENTIFIER", 11},
                                                {"INPUT_ONLY", 29},
                                                {"OUTPUT_ONLY", 57},
                                                {"MEANINGFUL_EMPTY_VALUE", 39},
                                                {"NON_EMPTY_DEFAULT", 34},
                                                {"PUBLIC_OUTPUT_ONLY", 3}}));
  EXPECT_EQ(oneofs, (std::map<std::string, int>{{"IMMUTABLE", 5}}));
}

TEST(SchemaCensusTest, ResourceAndMethodBehaviours) {
  std::map<std::string, std::set<std::string>> resources;
  std::map<std::string, std::set<std::string>> methods;
  VisitSchema({
      .method =
          [&](const pb::MethodDescriptor& m) {
            for (int i = 0; i < m.options().ExtensionSize(quorix::method_behavior); ++i)
              methods[quorix::MethodBehavior_Name(
                          m.options().GetExtension(quorix::method_behavior, i))]
                  .insert(m.full_name());
          },
      .message =
          [&](const pb::Descriptor& d) {
            for (int i = 0; i < d.options().ExtensionSize(quorix::resource_behavior); ++i)
              resources[quorix::ResourceBehavior_Name(
                            d.options().GetExtension(quorix::resource_behavior, i))]
                  .insert(d.full_name());
          },
  });
  EXPECT_EQ(resources["MOVABLE"].size(), 2u);
  EXPECT_EQ(resources["UNNAMED"].size(), 17u);
  EXPECT_THAT(
      resources["UNNAMED"],
      ::testing::IsSupersetOf({"quorix.iam.v1.AccessKey", "quorix.iam.v1.AccessPermit",
                               "quorix.iam.v1.AuthPublicKey", "quorix.iam.v1.FederationCertificate",
                               "quorix.iam.v1.GroupMembership", "quorix.iam.v1.Invitation",
                               "quorix.iam.v1.TenantUserAccount"}));
  EXPECT_EQ(resources["IMMUTABLE_NAME"],
            (std::set<std::string>{"quorix.storage.v1.Bucket", "quorix.storage.v1.Inventory"}));
  EXPECT_EQ(resources.size(), 3u);
  EXPECT_EQ(methods,
            (std::map<std::string, std::set<std::string>>{
                {"METHOD_UPDATER", {"quorix.iam.v1.FederationCertificateService.UpdateBulk"}},
                {"METHOD_PAGINATED",
                 {"quorix.billing.v1alpha1.SpotPriceService.ListSeries",
                  "quorix.dns.v1.ZoneService.ListByNetwork"}}}));
}

// The two operation services are called on the connection of the service that answered
// the operation, so they carry no endpoint label; nor do the two services of the example.
TEST(SchemaCensusTest, ServicesWithoutEndpointLabel) {
  std::set<std::string> unlabelled;
  VisitSchema({.service = [&](const pb::ServiceDescriptor& s) {
    if (!s.options().HasExtension(quorix::api_service_name)) unlabelled.insert(s.full_name());
  }});
  EXPECT_EQ(unlabelled, (std::set<std::string>{
                            "quorix.common.v1.OperationService",
                            "quorix.common.v1alpha1.OperationService",
                            "quorix.example.audit.demo.v1.TestResourceAnonymousService",
                            "quorix.example.audit.demo.v1.TestResourceService",
                        }));
}

// Only the token exchange's tokens are masked as tokens in logs.
TEST(SchemaCensusTest, CredentialsFields) {
  std::set<std::string> credentials;
  VisitSchema({.field = [&](const pb::FieldDescriptor& f) {
    if (f.options().GetExtension(quorix::credentials)) credentials.insert(f.full_name());
  }});
  EXPECT_EQ(credentials, (std::set<std::string>{"quorix.iam.v1.ExchangeTokenRequest.subject_token",
                                                "quorix.iam.v1.ExchangeTokenRequest.actor_token",
                                                "quorix.iam.v1.CreateTokenResponse.access_token"}));
}

// Every element with a deprecation notice also carries the standard deprecated flag, at
// each level the notice exists for.
TEST(SchemaCensusTest, DeprecationNoticesComeWithTheDeprecatedFlag) {
  std::vector<std::string> unflagged;
  auto check = [&](const auto& d, bool has_notice) {
    if (has_notice && !d.options().deprecated()) unflagged.push_back(d.full_name());
  };
  VisitSchema({
      .file =
          [&](const pb::FileDescriptor& d) {
            if (d.options().HasExtension(quorix::file_deprecation_details) &&
                !d.options().deprecated())
              unflagged.push_back(d.name());
          },
      .service =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::service_deprecation_details));
          },
      .method =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::method_deprecation_details));
          },
      .message =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::message_deprecation_details));
          },
      .field =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::field_deprecation_details));
          },
      .enum_type =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::enum_deprecation_details));
          },
      .enum_value =
          [&](const auto& d) {
            check(d, d.options().HasExtension(quorix::enum_value_deprecation_details));
          },
  });
  EXPECT_THAT(unflagged, ::testing::IsEmpty());
}

// Of the 351 files that declare nothing, 56 are IAM v1's and 45 billing v1alpha1's; seven
// carry a deprecation notice (and so import the annotations, their only import), and no
// file of the schema imports one of them.
TEST(SchemaCensusTest, ContentFreeFiles) {
  std::set<std::string> content_free;
  std::map<std::string, int> by_package;
  std::map<std::string, std::string> notices;
  for (const std::string& path : SchemaFiles()) {
    const pb::FileDescriptor& file = *Pool().FindFileByName(path);
    if (!IsContentFree(file)) continue;
    content_free.insert(path);
    ++by_package[file.package()];
    if (file.options().HasExtension(quorix::file_deprecation_details)) {
      notices[path] = file.options().GetExtension(quorix::file_deprecation_details).description();
      ASSERT_EQ(file.dependency_count(), 1) << path;
      EXPECT_EQ(file.dependency(0)->name(), "quorix/annotations.proto") << path;
    } else {
      EXPECT_EQ(file.dependency_count(), 0) << path;
    }
  }
  EXPECT_EQ(content_free.size(), 351u);
  EXPECT_EQ(by_package["quorix.iam.v1"], 56);
  EXPECT_EQ(by_package["quorix.billing.v1alpha1"], 45);
  EXPECT_EQ(
      notices,
      (std::map<std::string, std::string>{
          {"quorix/ai/v1/devpod.proto",
           "Use Duzezo instead. These descriptors remain for historical audit decoding."},
          {"quorix/ai/v1/devpod_service.proto",
           "Use DuzezoService instead. These descriptors remain for historical audit decoding."},
          {"quorix/common/v1alpha1/metadata.proto", "migrate to common/v1"},
          {"quorix/de8v/v1alpha1/cluster_inner.proto", "migrate to v1"},
          {"quorix/de8v/v1alpha1/condition.proto", "migrate to v1"},
          {"quorix/de8v/v1alpha1/node_group_inner.proto", "migrate to v1"},
          {"quorix/de8v/v1alpha1/status_message.proto", "migrate to v1"},
      }));
  for (const std::string& path : RegisteredFiles()) {
    const pb::FileDescriptor& file = *Pool().FindFileByName(path);
    for (int i = 0; i < file.dependency_count(); ++i) {
      EXPECT_FALSE(content_free.contains(file.dependency(i)->name())) << path << " imports it";
    }
  }
}

}  // namespace
}  // namespace vosdk::proto
