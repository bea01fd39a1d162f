// The AI schema (quorix.ai.v1) as the registry holds it after start-up. The figures are
// the schema's own; a mismatch means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

const pb::DescriptorPool& Pool() { return vosdk::proto::schema_testing::Pool(); }

void CollectMessages(const pb::Descriptor& message, std::vector<const pb::Descriptor*>& out) {
  if (message.options().map_entry()) return;
  out.push_back(&message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectMessages(*message.nested_type(i), out);
  }
}

// Every message of one file, nested ones included, map entries left out.
std::vector<const pb::Descriptor*> MessagesOfFile(std::string_view path) {
  std::vector<const pb::Descriptor*> out;
  const pb::FileDescriptor* file = Pool().FindFileByName(std::string(path));
  if (file == nullptr) return out;
  for (int i = 0; i < file->message_type_count(); ++i) CollectMessages(*file->message_type(i), out);
  return out;
}

std::vector<std::string> List(const pb::RepeatedPtrField<std::string>& values) {
  return {values.begin(), values.end()};
}

std::vector<std::string> FieldBehaviors(const pb::FieldOptions& options) {
  std::vector<std::string> out;
  for (int i = 0; i < options.ExtensionSize(quorix::field_behavior); ++i) {
    out.push_back(quorix::FieldBehavior_Name(options.GetExtension(quorix::field_behavior, i)));
  }
  return out;
}

const pb::FieldDescriptor* Field(std::string_view full_name) {
  return Pool().FindFieldByName(std::string(full_name));
}

struct CensusCase {
  std::string name;  // a package or a file path
  Census expected;
};

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.name; }

TEST(AiSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.ai.v1"), (Census{.files = 9,
                                                     .content_free_files = 2,
                                                     .messages = 74,
                                                     .map_entries = 1,
                                                     .enums = 15,
                                                     .services = 3,
                                                     .methods = 22}));
}

class AiFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(AiFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    AiV1, AiFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/ai/v1/duzezo.proto",
                   {.files = 1, .messages = 16, .map_entries = 1, .enums = 4}},
        CensusCase{"quorix/ai/v1/duzezo_service.proto",
                   {.files = 1, .messages = 7, .enums = 1, .services = 1, .methods = 7}},
        CensusCase{"quorix/ai/v1/devpod.proto", {.files = 1, .content_free_files = 1}},
        CensusCase{"quorix/ai/v1/devpod_service.proto", {.files = 1, .content_free_files = 1}},
        CensusCase{"quorix/ai/v1/endpoint.proto", {.files = 1, .messages = 15, .enums = 4}},
        CensusCase{"quorix/ai/v1/endpoint_service.proto",
                   {.files = 1, .messages = 9, .enums = 1, .services = 1, .methods = 8}},
        CensusCase{"quorix/ai/v1/job.proto", {.files = 1, .messages = 15, .enums = 4}},
        CensusCase{"quorix/ai/v1/job_service.proto",
                   {.files = 1, .messages = 8, .enums = 1, .services = 1, .methods = 7}},
        CensusCase{"quorix/ai/v1/pricing.proto", {.files = 1, .messages = 4}}));

// The two retired files declare nothing but stay registered, marked deprecated.
TEST(AiSchemaTest, DevpodFilesAreDeprecatedAndEmpty) {
  struct Case {
    std::string path;
    std::string description;
  };
  for (const Case& c :
       {Case{"quorix/ai/v1/devpod.proto",
             "Use Duzezo instead. These descriptors remain for historical audit decoding."},
        Case{"quorix/ai/v1/devpod_service.proto",
             "Use DuzezoService instead. These descriptors remain for historical audit "
             "decoding."}}) {
    SCOPED_TRACE(c.path);
    const pb::FileDescriptor* file = Pool().FindFileByName(c.path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "quorix.ai.v1");
    ASSERT_EQ(file->dependency_count(), 1);
    EXPECT_EQ(file->dependency(0)->name(), "quorix/annotations.proto");
    EXPECT_TRUE(file->options().deprecated());
    const quorix::DeprecationDetails& details =
        file->options().GetExtension(quorix::file_deprecation_details);
    EXPECT_EQ(details.description(), c.description);
    EXPECT_EQ(details.effective_at(), "");
    EXPECT_EQ(details.description_cli(), "");
  }
}

struct ServiceCase {
  std::string service;
  std::vector<std::string> methods;  // in schema order
  std::string id_type;               // of the `id` of its requests
};

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.service; }

class AiServiceTest : public ::testing::TestWithParam<ServiceCase> {};

// Every method is unary, on the "apps.msp" endpoint, without method options; every request
// that names one resource by `id` requires an ID of the resource's own kind, and every
// request that names a parent requires a project.
TEST_P(AiServiceTest, MethodsAndResourceIds) {
  const pb::ServiceDescriptor* service = Pool().FindServiceByName(GetParam().service);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->options().GetExtension(quorix::api_service_name), "apps.msp");
  EXPECT_FALSE(service->options().deprecated());
  std::vector<std::string> methods;
  for (int i = 0; i < service->method_count(); ++i) {
    const pb::MethodDescriptor* method = service->method(i);
    SCOPED_TRACE(method->name());
    methods.push_back(method->name());
    EXPECT_FALSE(method->client_streaming() || method->server_streaming());
    EXPECT_EQ(method->options().ByteSizeLong(), 0u);
    const pb::Descriptor* request = method->input_type();
    if (request->full_name() == "quorix.common.v1.GetByNameRequest") continue;
    if (const pb::FieldDescriptor* id = request->FindFieldByName("id")) {
      EXPECT_TRUE(id->options().GetExtension(buf::validate::field).required());
      EXPECT_THAT(List(id->options().GetExtension(quorix::vrid).resource()),
                  ElementsAre(GetParam().id_type));
    }
    if (const pb::FieldDescriptor* parent = request->FindFieldByName("parent_id")) {
      EXPECT_TRUE(parent->options().GetExtension(buf::validate::field).required());
      EXPECT_THAT(List(parent->options().GetExtension(quorix::vrid).resource()),
                  ElementsAre("project"));
    }
    if (const pb::FieldDescriptor* metadata = request->FindFieldByName("metadata")) {
      EXPECT_TRUE(metadata->options().GetExtension(buf::validate::field).required());
      EXPECT_THAT(List(metadata->options().GetExtension(quorix::vrid).parent_resource()),
                  ElementsAre("project"));
    }
    if (method->output_type()->full_name() != "quorix.common.v1.Operation") {
      EXPECT_TRUE(method->name().starts_with("Get") || method->name() == "List");
    }
  }
  EXPECT_THAT(methods, ElementsAreArray(GetParam().methods));
}

INSTANTIATE_TEST_SUITE_P(
    AiV1, AiServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.ai.v1.DuzezoService",
                    {"Get", "GetByName", "List", "Create", "Delete", "Restart", "Stop"},
                    "duzezo"},
        ServiceCase{"quorix.ai.v1.EndpointService",
                    {"Get", "GetByName", "List", "Create", "Delete", "Start", "Restart", "Stop"},
                    "aiendpoint"},
        ServiceCase{"quorix.ai.v1.JobService",
                    {"Get", "GetByName", "List", "Create", "Delete", "Cancel", "Restart"},
                    "aijob"}));

// The Duzezo by-name read takes the common request, whose parent may be of any kind.
TEST(AiSchemaTest, ByNameRequests) {
  EXPECT_EQ(
      Pool().FindMethodByName("quorix.ai.v1.DuzezoService.GetByName")->input_type()->full_name(),
      "quorix.common.v1.GetByNameRequest");
  EXPECT_EQ(
      Pool().FindMethodByName("quorix.ai.v1.EndpointService.GetByName")->input_type()->full_name(),
      "quorix.ai.v1.GetEndpointByNameRequest");
  EXPECT_EQ(Pool().FindMethodByName("quorix.ai.v1.JobService.GetByName")->input_type()->full_name(),
            "quorix.ai.v1.GetJobByNameRequest");
  for (const char* view :
       {"quorix.ai.v1.GetDuzezoRequest.view", "quorix.ai.v1.GetEndpointRequest.view",
        "quorix.ai.v1.GetJobRequest.view"}) {
    SCOPED_TRACE(view);
    ASSERT_NE(Field(view), nullptr);
    EXPECT_EQ(Field(view)->number(), 101);
    EXPECT_TRUE(Field(view)->options().GetExtension(buf::validate::field).enum_().defined_only());
  }
}

// Each resource requires its metadata (parent: a project) and its spec; the status is
// written by the service only.
TEST(AiSchemaTest, Resources) {
  for (const char* name : {"quorix.ai.v1.Duzezo", "quorix.ai.v1.Endpoint", "quorix.ai.v1.Job"}) {
    SCOPED_TRACE(name);
    const pb::Descriptor* resource = Pool().FindMessageTypeByName(name);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->field_count(), 3);
    const pb::FieldOptions& metadata = resource->field(0)->options();
    EXPECT_EQ(resource->field(0)->message_type()->full_name(), "quorix.common.v1.ResourceMetadata");
    EXPECT_TRUE(metadata.GetExtension(buf::validate::field).required());
    EXPECT_THAT(List(metadata.GetExtension(quorix::vrid).parent_resource()),
                ElementsAre("project"));
    EXPECT_EQ(metadata.ExtensionSize(quorix::subfield_settings), 0);
    EXPECT_TRUE(resource->field(1)->options().GetExtension(buf::validate::field).required());
    EXPECT_THAT(FieldBehaviors(resource->field(2)->options()), ElementsAre("OUTPUT_ONLY"));
  }
}

struct SensitiveCase {
  std::string file;
  std::vector<std::string> fields;
};

void PrintTo(const SensitiveCase& c, std::ostream* out) { *out << c.file; }

class AiSensitiveFieldsTest : public ::testing::TestWithParam<SensitiveCase> {};

// The log sanitizers follow from these marks; no field of the package holds a token.
TEST_P(AiSensitiveFieldsTest, ExactlyTheseFields) {
  std::vector<std::string> sensitive;
  for (const pb::Descriptor* message : MessagesOfFile(GetParam().file)) {
    for (int i = 0; i < message->field_count(); ++i) {
      const pb::FieldDescriptor* field = message->field(i);
      EXPECT_FALSE(field->options().GetExtension(quorix::credentials)) << field->full_name();
      if (field->options().GetExtension(quorix::sensitive)) sensitive.push_back(field->full_name());
    }
  }
  EXPECT_THAT(sensitive, UnorderedElementsAreArray(GetParam().fields));
}

INSTANTIATE_TEST_SUITE_P(
    AiV1, AiSensitiveFieldsTest,
    ::testing::Values(
        SensitiveCase{"quorix/ai/v1/duzezo.proto",
                      {"quorix.ai.v1.DuzezoSpec.EnvironmentVariable.value",
                       "quorix.ai.v1.DuzezoSpec.FileInjection.content",
                       "quorix.ai.v1.DuzezoSpec.Template.input_field_values"}},
        SensitiveCase{
            "quorix/ai/v1/endpoint.proto",
            {"quorix.ai.v1.EndpointSpec.auth_token",
             "quorix.ai.v1.EndpointSpec.EnvironmentVariable.value",
             "quorix.ai.v1.EndpointSpec.VolumeMount.S3Config.S3Credentials.access_key_id",
             "quorix.ai.v1.EndpointSpec.VolumeMount.S3Config.S3Credentials.secret_access_key",
             "quorix.ai.v1.EndpointSpec.VolumeMount.S3Config.S3Credentials.session_token",
             "quorix.ai.v1.EndpointSpec.RegistryCredentials.password",
             "quorix.ai.v1.EndpointSpec.FileInjection.content"}},
        SensitiveCase{"quorix/ai/v1/job.proto",
                      {"quorix.ai.v1.JobSpec.EnvironmentVariable.value",
                       "quorix.ai.v1.JobSpec.VolumeMount.S3Config.S3Credentials.access_key_id",
                       "quorix.ai.v1.JobSpec.VolumeMount.S3Config.S3Credentials.secret_access_key",
                       "quorix.ai.v1.JobSpec.VolumeMount.S3Config.S3Credentials.session_token",
                       "quorix.ai.v1.JobSpec.RegistryCredentials.password",
                       "quorix.ai.v1.JobSpec.FileInjection.content"}},
        SensitiveCase{"quorix/ai/v1/duzezo_service.proto", {}},
        SensitiveCase{"quorix/ai/v1/endpoint_service.proto", {}},
        SensitiveCase{"quorix/ai/v1/job_service.proto", {}},
        SensitiveCase{"quorix/ai/v1/pricing.proto", {}}));

struct CelCase {
  std::string message;
  std::vector<std::string> ids;  // message-level rules, in order
};

void PrintTo(const CelCase& c, std::ostream* out) { *out << c.message; }

class AiMessageRulesTest : public ::testing::TestWithParam<CelCase> {};

TEST_P(AiMessageRulesTest, RuleIdsInOrder) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  std::vector<std::string> ids;
  for (const buf::validate::Rule& rule :
       message->options().GetExtension(buf::validate::message).cel()) {
    ids.push_back(rule.id());
    EXPECT_FALSE(rule.message().empty()) << rule.id();
    EXPECT_FALSE(rule.expression().empty()) << rule.id();
  }
  EXPECT_THAT(ids, ElementsAreArray(GetParam().ids));
}

INSTANTIATE_TEST_SUITE_P(
    AiV1, AiMessageRulesTest,
    ::testing::Values(
        CelCase{"quorix.ai.v1.DuzezoSpec",
                {"primary_route_matches_http_port", "volume_paths_do_not_overlap_workspace",
                 "image_required_without_template", "template_declares_image",
                 "primary_route_required_without_template", "template_declares_primary_route",
                 "template_owns_container_shape", "workspace_path_required_without_template",
                 "auth_token_keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.DuzezoSpec.EnvironmentVariable", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.DuzezoSpec.VolumeMount",
                {"container_path_has_no_dot_segments", "s3_config_requires_s3_source_uri"}},
        CelCase{"quorix.ai.v1.DuzezoSpec.VolumeMount.S3Config", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.DuzezoSpec.Workspace", {"container_path_has_no_dot_segments"}},
        CelCase{"quorix.ai.v1.DuzezoSpec.FileInjection", {}},
        CelCase{"quorix.ai.v1.CreateDuzezoRequest", {"injected_file_content_required"}},
        CelCase{"quorix.ai.v1.EndpointSpec",
                {"pricing_model_matches_preemptible", "auth_token_keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.EndpointSpec.EnvironmentVariable", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.EndpointSpec.VolumeMount", {}},
        CelCase{"quorix.ai.v1.EndpointSpec.VolumeMount.S3Config", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.CreateEndpointRequest", {}},
        CelCase{"quorix.ai.v1.JobSpec", {"pricing_model_matches_preemptible"}},
        CelCase{"quorix.ai.v1.JobSpec.EnvironmentVariable", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.JobSpec.VolumeMount.S3Config", {"keepcask_secret_if_set"}},
        CelCase{"quorix.ai.v1.CreateJobRequest", {}}));

// The shared rules are word for word the same wherever they stand.
TEST(AiSchemaTest, SharedRuleTexts) {
  auto rule = [](std::string_view message, int index) -> buf::validate::Rule {
    const pb::Descriptor* d = Pool().FindMessageTypeByName(std::string(message));
    if (d == nullptr) return {};
    const auto& rules = d->options().GetExtension(buf::validate::message).cel();
    return index < rules.size() ? rules[index] : buf::validate::Rule();
  };
  const buf::validate::Rule pricing = rule("quorix.ai.v1.JobSpec", 0);
  EXPECT_EQ(pricing.expression(),
            "(has(this.pricing_model) && !has(this.pricing_model.on_demand)) == this.preemptible");
  EXPECT_EQ(rule("quorix.ai.v1.EndpointSpec", 0).SerializeAsString(), pricing.SerializeAsString());

  const buf::validate::Rule keepcask = rule("quorix.ai.v1.JobSpec.EnvironmentVariable", 0);
  EXPECT_EQ(keepcask.message(), "keepcask_secret must set secret_id or version_id");
  for (const char* m : {"quorix.ai.v1.JobSpec.VolumeMount.S3Config",
                        "quorix.ai.v1.EndpointSpec.EnvironmentVariable",
                        "quorix.ai.v1.EndpointSpec.VolumeMount.S3Config",
                        "quorix.ai.v1.DuzezoSpec.EnvironmentVariable",
                        "quorix.ai.v1.DuzezoSpec.VolumeMount.S3Config"}) {
    EXPECT_EQ(rule(m, 0).SerializeAsString(), keepcask.SerializeAsString()) << m;
  }

  // The injected-file path rule is the only field-level CEL rule of the package.
  const pb::FieldDescriptor* path = Field("quorix.ai.v1.DuzezoSpec.FileInjection.container_path");
  ASSERT_NE(path, nullptr);
  const buf::validate::FieldRules& rules = path->options().GetExtension(buf::validate::field);
  ASSERT_EQ(rules.cel_size(), 1);
  EXPECT_EQ(rules.cel(0).id(), "container_path_has_no_dot_segments");
  EXPECT_EQ(rules.cel(0).expression(),
            "this != '/.' && this != '/..' && !this.contains('/./') && !this.contains('/../') && "
            "!this.endsWith('/.') && !this.endsWith('/..')");
  EXPECT_TRUE(rules.required());
  EXPECT_EQ(rules.string().pattern(), "^/[^/]+(/[^/]+)*$");
}

// Fields that a validator checks only when they are set.
TEST(AiSchemaTest, RulesCheckedOnlyWhenSet) {
  for (const char* name : {"quorix.ai.v1.DuzezoSpec.Workspace.container_path",
                           "quorix.ai.v1.DuzezoSpec.FileInjection.content",
                           "quorix.ai.v1.EndpointSpec.FileInjection.content",
                           "quorix.ai.v1.JobSpec.FileInjection.content"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Field(name), nullptr);
    EXPECT_EQ(Field(name)->options().GetExtension(buf::validate::field).ignore(),
              buf::validate::IGNORE_IF_ZERO_VALUE);
  }
  const buf::validate::BytesRules& content = Field("quorix.ai.v1.JobSpec.FileInjection.content")
                                                 ->options()
                                                 .GetExtension(buf::validate::field)
                                                 .bytes();
  EXPECT_EQ(content.min_len(), 1u);
  EXPECT_EQ(content.max_len(), 65536u);
}

struct ReservedCase {
  std::string message;
  std::vector<int> numbers;
  std::vector<std::string> names;
};

void PrintTo(const ReservedCase& c, std::ostream* out) { *out << c.message; }

class AiReservedTest : public ::testing::TestWithParam<ReservedCase> {};

TEST_P(AiReservedTest, ReservesExactlyThese) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  std::vector<int> numbers;
  for (int i = 0; i < message->reserved_range_count(); ++i) {
    for (int n = message->reserved_range(i)->start; n < message->reserved_range(i)->end; ++n) {
      numbers.push_back(n);
    }
  }
  std::vector<std::string> names;
  for (int i = 0; i < message->reserved_name_count(); ++i)
    names.push_back(message->reserved_name(i));
  EXPECT_THAT(numbers, ElementsAreArray(GetParam().numbers));
  EXPECT_THAT(names, ElementsAreArray(GetParam().names));
}

INSTANTIATE_TEST_SUITE_P(
    AiV1, AiReservedTest,
    ::testing::Values(ReservedCase{"quorix.ai.v1.DuzezoSpec.Workspace", {2}, {"size_bytes"}},
                      ReservedCase{"quorix.ai.v1.DuzezoSpec.VolumeMount.S3Config", {}, {}},
                      ReservedCase{"quorix.ai.v1.DuzezoSpec.KeepCaskSecretRef", {}, {}},
                      ReservedCase{
                          "quorix.ai.v1.EndpointSpec.VolumeMount.S3Config", {2}, {"bucket"}},
                      ReservedCase{"quorix.ai.v1.EndpointSpec.KeepCaskSecretRef", {3}, {"key"}},
                      ReservedCase{"quorix.ai.v1.JobSpec.VolumeMount.S3Config", {2}, {"bucket"}},
                      ReservedCase{"quorix.ai.v1.JobSpec.KeepCaskSecretRef", {3}, {"key"}},
                      ReservedCase{"quorix.ai.v1.JobSpec", {}, {}}));

// The pricing model is one immutable choice that must be made.
TEST(AiSchemaTest, PricingModel) {
  const pb::Descriptor* spec = Pool().FindMessageTypeByName("quorix.ai.v1.PricingModelSpec");
  ASSERT_NE(spec, nullptr);
  ASSERT_EQ(spec->real_oneof_decl_count(), 1);
  const pb::OneofDescriptor* model = spec->oneof_decl(0);
  EXPECT_EQ(model->name(), "model");
  EXPECT_TRUE(model->options().GetExtension(buf::validate::oneof).required());
  ASSERT_EQ(model->options().ExtensionSize(quorix::oneof_behavior), 1);
  EXPECT_EQ(model->options().GetExtension(quorix::oneof_behavior, 0), quorix::IMMUTABLE);
  ASSERT_EQ(model->field_count(), 3);
  EXPECT_THAT(FieldBehaviors(model->field(0)->options()),
              ElementsAre("MEANINGFUL_EMPTY_VALUE", "IMMUTABLE"));
  EXPECT_THAT(FieldBehaviors(model->field(1)->options()),
              ElementsAre("MEANINGFUL_EMPTY_VALUE", "IMMUTABLE"));
  EXPECT_THAT(FieldBehaviors(model->field(2)->options()), ElementsAre("IMMUTABLE"));
  for (const char* m : {"quorix.ai.v1.OnDemandSpec", "quorix.ai.v1.FollowsSpotPriceSpec"}) {
    EXPECT_EQ(Pool().FindMessageTypeByName(m)->field_count(), 0) << m;
  }
  for (const char* field :
       {"quorix.ai.v1.EndpointSpec.pricing_model", "quorix.ai.v1.JobSpec.pricing_model"}) {
    SCOPED_TRACE(field);
    ASSERT_NE(Field(field), nullptr);
    EXPECT_EQ(Field(field)->number(), 28);
    EXPECT_EQ(Field(field)->message_type(), spec);
    EXPECT_THAT(FieldBehaviors(Field(field)->options()), ElementsAre("IMMUTABLE"));
  }
  EXPECT_THAT(FieldBehaviors(Field("quorix.ai.v1.DuzezoSpec.template")->options()),
              ElementsAre("INPUT_ONLY", "IMMUTABLE"));
}

// Lookalike enums that number their values differently.
TEST(AiSchemaTest, EnumNumbering) {
  auto name_of = [](std::string_view e, int number) -> std::string {
    const pb::EnumDescriptor* d = Pool().FindEnumTypeByName(std::string(e));
    if (d == nullptr) return "<no enum>";
    const pb::EnumValueDescriptor* v = d->FindValueByNumber(number);
    return v == nullptr ? "<none>" : v->name();
  };
  EXPECT_EQ(name_of("quorix.ai.v1.EndpointSpec.VolumeMount.Mode", 1), "READ_ONLY");
  EXPECT_EQ(name_of("quorix.ai.v1.JobSpec.VolumeMount.Mode", 1), "READ_WRITE");
  EXPECT_EQ(name_of("quorix.ai.v1.DuzezoSpec.VolumeMount.Mode", 1), "READ_WRITE");
  EXPECT_EQ(name_of("quorix.ai.v1.EndpointStatus.State", 7), "<none>");
  EXPECT_EQ(name_of("quorix.ai.v1.EndpointInstanceStatus.State", 7), "FAILED");
  EXPECT_EQ(name_of("quorix.ai.v1.DuzezoStatus.State", 7), "FAILED");
  EXPECT_EQ(name_of("quorix.ai.v1.DuzezoStatus.State", 10), "<none>");
  EXPECT_EQ(name_of("quorix.ai.v1.JobStatus.State", 4), "CANCELLING");
  EXPECT_EQ(name_of("quorix.ai.v1.JobStatus.State", 10), "IMAGE_PULLING");
  EXPECT_EQ(name_of("quorix.ai.v1.JobStatus.State", 11), "<none>");
  EXPECT_EQ(name_of("quorix.ai.v1.JobInstanceStatus.State", 4), "COMPLETING");
  EXPECT_EQ(name_of("quorix.ai.v1.JobInstanceStatus.State", 11), "IMAGE_PULLING");
  EXPECT_EQ(name_of("quorix.ai.v1.GetJobRequest.View", 2), "<none>");
  EXPECT_EQ(
      Field("quorix.ai.v1.JobInstanceStatus.compute_instance_state")->enum_type()->full_name(),
      "quorix.compute.v1.InstanceStatus.InstanceState");
  EXPECT_EQ(Field("quorix.ai.v1.JobSpec.DiskSpec.type")->enum_type()->full_name(),
            "quorix.compute.v1.DiskSpec.DiskType");
}

// What holds for the whole package: no proto3 optionals, default JSON names, and options
// on messages only where a rule stands.
TEST(AiSchemaTest, PackageWideRules) {
  for (const std::string& path : FilesOfPackage("quorix.ai.v1")) {
    for (const pb::Descriptor* message : MessagesOfFile(path)) {
      SCOPED_TRACE(message->full_name());
      pb::MessageOptions options = message->options();
      options.ClearExtension(buf::validate::message);
      EXPECT_EQ(options.ByteSizeLong(), 0u);
      for (int i = 0; i < message->field_count(); ++i) {
        const pb::FieldDescriptor* field = message->field(i);
        EXPECT_FALSE(field->has_optional_keyword()) << field->name();
        EXPECT_FALSE(field->has_json_name()) << field->name();
        EXPECT_FALSE(field->options().deprecated()) << field->name();
      }
      for (int i = 0; i < message->enum_type_count(); ++i) {
        EXPECT_EQ(message->enum_type(i)->options().ByteSizeLong(), 0u);
      }
    }
  }
  EXPECT_THAT(List(Field("quorix.ai.v1.DuzezoSpec.RegistryCredentials.keepcask_secret_version")
                       ->options()
                       .GetExtension(quorix::vrid)
                       .resource()),
              ElementsAre("kcsecver"));
  EXPECT_THAT(List(Field("quorix.ai.v1.JobSpec.RegistryCredentials.keepcask_secret_version")
                       ->options()
                       .GetExtension(quorix::vrid)
                       .resource()),
              IsEmpty());
}

}  // namespace
}  // namespace vosdk::proto
