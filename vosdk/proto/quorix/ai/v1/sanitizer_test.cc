// What the log sanitizer does to the AI messages: which messages it can change at all,
// and for each of them the sanitised form of a message in which every field that matters
// is set. The marks that drive it come from the .proto files, so a lost or misplaced
// `sensitive` shows here.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kPackage = "quorix.ai.v1";

// A new message of the package's type `type` read from its text form.
std::unique_ptr<pb::Message> Parse(std::string_view type, std::string_view text) {
  const pb::Descriptor* descriptor = vosdk::proto::schema_testing::Pool().FindMessageTypeByName(
      std::string(kPackage) + "." + std::string(type));
  if (descriptor == nullptr) {
    ADD_FAILURE() << "no message type " << type;
    return nullptr;
  }
  std::unique_ptr<pb::Message> message(
      pb::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
  if (!pb::TextFormat::ParseFromString(std::string(text), message.get())) {
    ADD_FAILURE() << "bad text for " << type << ": " << text;
  }
  return message;
}

TEST(AiSanitizers, ExactlyTheseMessagesHaveOne) {
  const std::set<std::string> expected = {
      // Duzezo
      "Duzezo", "DuzezoSpec", "DuzezoSpec.EnvironmentVariable", "DuzezoSpec.FileInjection",
      "DuzezoSpec.Template", "CreateDuzezoRequest", "ListDuzezosResponse",
      // Endpoint
      "Endpoint", "EndpointSpec", "EndpointSpec.EnvironmentVariable", "EndpointSpec.VolumeMount",
      "EndpointSpec.VolumeMount.S3Config", "EndpointSpec.VolumeMount.S3Config.S3Credentials",
      "EndpointSpec.RegistryCredentials", "EndpointSpec.FileInjection", "CreateEndpointRequest",
      "ListEndpointsResponse",
      // Job
      "Job", "JobSpec", "JobSpec.EnvironmentVariable", "JobSpec.VolumeMount",
      "JobSpec.VolumeMount.S3Config", "JobSpec.VolumeMount.S3Config.S3Credentials",
      "JobSpec.RegistryCredentials", "JobSpec.FileInjection", "CreateJobRequest",
      "ListJobsResponse"};
  EXPECT_EQ(expected.size(), 27u);

  std::set<std::string> actual;
  int messages = 0;
  std::vector<const pb::Descriptor*> pending;
  for (const std::string& path : FilesOfPackage(kPackage)) {
    const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) pending.push_back(file->message_type(i));
  }
  while (!pending.empty()) {
    const pb::Descriptor* m = pending.back();
    pending.pop_back();
    for (int i = 0; i < m->nested_type_count(); ++i) pending.push_back(m->nested_type(i));
    if (m->options().map_entry()) continue;
    ++messages;
    if (HasSanitizer(*m)) actual.insert(m->full_name().substr(kPackage.size() + 1));
  }
  EXPECT_EQ(messages, 74);
  EXPECT_EQ(actual, expected);
}

// One message before and after Sanitize, both in text form.
struct SanitizeCase {
  std::string name;
  std::string type;
  std::string input;
  std::string want;
};

void PrintTo(const SanitizeCase& c, std::ostream* out) { *out << c.name; }

class AiSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(AiSanitizeTable, SanitizesAsTheSchemaMarks) {
  const SanitizeCase& c = GetParam();
  std::unique_ptr<pb::Message> message = Parse(c.type, c.input);
  std::unique_ptr<pb::Message> want = Parse(c.type, c.want);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(want, nullptr);
  const std::string original = message->SerializeAsString();

  // The copy a log shows is sanitised; the message it was made from is not touched.
  std::unique_ptr<pb::Message> copy = SanitizedCopy(*message);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*copy, *want))
      << "got:  " << copy->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  EXPECT_EQ(message->SerializeAsString(), original);

  // In place, the same result; a second pass changes nothing more.
  Sanitize(message.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*message, *want))
      << "got:  " << message->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  Sanitize(message.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*message, *want))
      << "second pass: " << message->ShortDebugString();
}

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// A Duzezo spec with every part the sanitizer looks at, and the same spec sanitised.
constexpr std::string_view kDuzezoSpec =
    R"(image: "cr.example/app:1"
       environment_variables { name: "PLAIN" value: "p" }
       environment_variables { name: "EMPTY" value: "" }
       environment_variables { name: "FROM_STORE" keepcask_secret { secret_id: "kcsec-1" } }
       environment_variables { name: "UNSET" }
       volumes { source: "s3://b" container_path: "/data" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r" keepcask_secret { version_id: "v" } } }
       registry_credentials { keepcask_secret_version: "kcsecver-1" }
       disk { type: NETWORK_SSD size_bytes: 10 }
       ssh_authorized_keys: "ssh-ed25519 AAAA"
       workspace { container_path: "/workspace" }
       template { id: "vmapptemplate-1"
                  input_field_values { key: "password" value { string_value: "pw" } } }
       injected_files { container_path: "/etc/a" content: "abc" }
       injected_files { container_path: "/etc/b" content: "" }
       auth_token_keepcask_secret { secret_id: "kcsec-2" })";

constexpr std::string_view kDuzezoSpecHidden =
    R"(image: "cr.example/app:1"
       environment_variables { name: "PLAIN" value: "**HIDDEN**" }
       environment_variables { name: "EMPTY" value: "**HIDDEN**" }
       environment_variables { name: "FROM_STORE" keepcask_secret { secret_id: "kcsec-1" } }
       environment_variables { name: "UNSET" }
       volumes { source: "s3://b" container_path: "/data" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r" keepcask_secret { version_id: "v" } } }
       registry_credentials { keepcask_secret_version: "kcsecver-1" }
       disk { type: NETWORK_SSD size_bytes: 10 }
       ssh_authorized_keys: "ssh-ed25519 AAAA"
       workspace { container_path: "/workspace" }
       template { id: "vmapptemplate-1" }
       injected_files { container_path: "/etc/a" content: "**HIDDEN**" }
       injected_files { container_path: "/etc/b" content: "**HIDDEN**" }
       auth_token_keepcask_secret { secret_id: "kcsec-2" })";

constexpr std::string_view kMetadata = R"(metadata { id: "duzezo-1" parent_id: "project-1" } )";
constexpr std::string_view kStatus = R"( status { state: RUNNING private_endpoints: "10.0.0.1" })";

INSTANTIATE_TEST_SUITE_P(
    Duzezo, AiSanitizeTable,
    ::testing::Values(
        SanitizeCase{"Spec", "DuzezoSpec", std::string(kDuzezoSpec),
                     std::string(kDuzezoSpecHidden)},
        SanitizeCase{"SpecWithoutTemplateOrSecrets", "DuzezoSpec",
                     R"(image: "i" primary_route { container_port: 8888 })",
                     R"(image: "i" primary_route { container_port: 8888 })"},
        SanitizeCase{"EnvironmentVariable", "DuzezoSpec.EnvironmentVariable",
                     R"(name: "A" value: "v")", R"(name: "A" value: "**HIDDEN**")"},
        SanitizeCase{"EnvironmentVariableFromStore", "DuzezoSpec.EnvironmentVariable",
                     R"(name: "A" keepcask_secret { secret_id: "s" })",
                     R"(name: "A" keepcask_secret { secret_id: "s" })"},
        SanitizeCase{"FileInjection", "DuzezoSpec.FileInjection", R"(container_path: "/a")",
                     R"(container_path: "/a" content: "**HIDDEN**")"},
        SanitizeCase{"Template", "DuzezoSpec.Template",
                     R"(id: "t" input_field_values { key: "k" value { number_value: 1 } }
                        input_field_values { key: "k2" value { bool_value: true } })",
                     R"(id: "t")"},
        SanitizeCase{"Resource", "Duzezo", Cat({kMetadata, "spec { ", kDuzezoSpec, " }", kStatus}),
                     Cat({kMetadata, "spec { ", kDuzezoSpecHidden, " }", kStatus})},
        SanitizeCase{"ResourceWithoutSpecUnchanged", "Duzezo", Cat({kMetadata, kStatus}),
                     Cat({kMetadata, kStatus})},
        SanitizeCase{"CreateRequest", "CreateDuzezoRequest",
                     Cat({kMetadata, "spec { ", kDuzezoSpec, " } dry_run: true"}),
                     Cat({kMetadata, "spec { ", kDuzezoSpecHidden, " } dry_run: true"})},
        SanitizeCase{"CreateRequestWithoutSpecUnchanged", "CreateDuzezoRequest",
                     Cat({kMetadata, "dry_run: true"}), Cat({kMetadata, "dry_run: true"})},
        SanitizeCase{"ListItemByItem", "ListDuzezosResponse",
                     Cat({"items { spec { ", kDuzezoSpec, " }", kStatus,
                          R"( } items { metadata { id: "d2" } } next_page_token: "t")"}),
                     Cat({"items { spec { ", kDuzezoSpecHidden, " }", kStatus,
                          R"( } items { metadata { id: "d2" } } next_page_token: "t")"})},
        SanitizeCase{"RequestsByIdUnmarked", "GetDuzezoRequest", R"(id: "duzezo-1" view: SECRET)",
                     R"(id: "duzezo-1" view: SECRET)"}));

// An endpoint spec with every part the sanitizer looks at, and the same spec sanitised.
constexpr std::string_view kEndpointSpec =
    R"(image: "cr.example/app:1"
       environment_variables { name: "PLAIN" value: "p" }
       environment_variables { name: "FROM_STORE" keepcask_secret { secret_id: "kcsec-1" } }
       volumes { source: "/src" container_path: "/a" mode: READ_ONLY }
       volumes { source: "s3://b" mode: READ_ONLY
                 s3_config { endpoint: "e" region: "r" keepcask_secret { secret_id: "s" } } }
       volumes { source: "s3://c" mode: READ_WRITE s3_config { endpoint: "e" region: "r" } }
       volumes { source: "s3://d" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r"
                             credentials { access_key_id: "AK" secret_access_key: "SK" } } }
       registry_credentials { username: "u" password: "pw" keepcask_secret_version: "kv" }
       disk { type: NETWORK_SSD }
       preemptible: true pricing_model { follows_spot_price {} }
       auth_token: "tok" auth_token_keepcask_secret { version_id: "kcsecver-1" }
       injected_files { container_path: "/etc/a" content: "abc" })";

constexpr std::string_view kEndpointSpecHidden =
    R"(image: "cr.example/app:1"
       environment_variables { name: "PLAIN" value: "**HIDDEN**" }
       environment_variables { name: "FROM_STORE" value: "**HIDDEN**"
                               keepcask_secret { secret_id: "kcsec-1" } }
       volumes { source: "/src" container_path: "/a" mode: READ_ONLY }
       volumes { source: "s3://b" mode: READ_ONLY
                 s3_config { endpoint: "e" region: "r" keepcask_secret { secret_id: "s" } } }
       volumes { source: "s3://c" mode: READ_WRITE s3_config { endpoint: "e" region: "r" } }
       volumes { source: "s3://d" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r"
                             credentials { access_key_id: "**HIDDEN**"
                                           secret_access_key: "**HIDDEN**"
                                           session_token: "**HIDDEN**" } } }
       registry_credentials { username: "u" password: "**HIDDEN**" keepcask_secret_version: "kv" }
       disk { type: NETWORK_SSD }
       preemptible: true pricing_model { follows_spot_price {} }
       auth_token: "**HIDDEN**" auth_token_keepcask_secret { version_id: "kcsecver-1" }
       injected_files { container_path: "/etc/a" content: "**HIDDEN**" })";

constexpr std::string_view kCredentials =
    R"(access_key_id: "AK" secret_access_key: "SK" session_token: "ST")";
constexpr std::string_view kCredentialsHidden =
    R"(access_key_id: "**HIDDEN**" secret_access_key: "**HIDDEN**" session_token: "**HIDDEN**")";

INSTANTIATE_TEST_SUITE_P(
    Endpoint, AiSanitizeTable,
    ::testing::Values(
        SanitizeCase{"Spec", "EndpointSpec", std::string(kEndpointSpec),
                     std::string(kEndpointSpecHidden)},
        SanitizeCase{"EmptySpecHidesOnlyTheToken", "EndpointSpec", "",
                     R"(auth_token: "**HIDDEN**")"},
        SanitizeCase{"EnvironmentVariable", "EndpointSpec.EnvironmentVariable", R"(name: "A")",
                     R"(name: "A" value: "**HIDDEN**")"},
        SanitizeCase{"VolumeWithCredentials", "EndpointSpec.VolumeMount",
                     Cat({R"(source: "s3://b" s3_config { endpoint: "e" credentials { )",
                          kCredentials, " } }"}),
                     Cat({R"(source: "s3://b" s3_config { endpoint: "e" credentials { )",
                          kCredentialsHidden, " } }"})},
        SanitizeCase{"VolumeWithoutS3Unchanged", "EndpointSpec.VolumeMount",
                     R"(source: "/x" mode: READ_WRITE)", R"(source: "/x" mode: READ_WRITE)"},
        SanitizeCase{"S3Config", "EndpointSpec.VolumeMount.S3Config",
                     Cat({R"(region: "r" credentials { )", kCredentials, " }"}),
                     Cat({R"(region: "r" credentials { )", kCredentialsHidden, " }"})},
        SanitizeCase{"S3ConfigFromStoreUnchanged", "EndpointSpec.VolumeMount.S3Config",
                     R"(region: "r" keepcask_secret { secret_id: "s" })",
                     R"(region: "r" keepcask_secret { secret_id: "s" })"},
        SanitizeCase{"S3Credentials", "EndpointSpec.VolumeMount.S3Config.S3Credentials", "",
                     std::string(kCredentialsHidden)},
        SanitizeCase{"RegistryCredentials", "EndpointSpec.RegistryCredentials",
                     R"(username: "u" password: "p")", R"(username: "u" password: "**HIDDEN**")"},
        SanitizeCase{"FileInjection", "EndpointSpec.FileInjection",
                     R"(container_path: "/a" content: "\000\001")",
                     R"(container_path: "/a" content: "**HIDDEN**")"},
        SanitizeCase{"Resource", "Endpoint",
                     Cat({R"(metadata { id: "aiendpoint-1" } spec { )", kEndpointSpec,
                          R"( } status { state: RUNNING public_endpoints: "https://e" })"}),
                     Cat({R"(metadata { id: "aiendpoint-1" } spec { )", kEndpointSpecHidden,
                          R"( } status { state: RUNNING public_endpoints: "https://e" })"})},
        SanitizeCase{"CreateRequest", "CreateEndpointRequest",
                     R"(spec { auth_token: "t" } dry_run: true)",
                     R"(spec { auth_token: "**HIDDEN**" } dry_run: true)"},
        SanitizeCase{"ListItemByItem", "ListEndpointsResponse",
                     R"(items { spec { auth_token: "t" } status { state: STOPPED } }
                        items { metadata { id: "e2" } } next_page_token: "n")",
                     R"(items { spec { auth_token: "**HIDDEN**" } status { state: STOPPED } }
                        items { metadata { id: "e2" } } next_page_token: "n")"}));

// A job spec with every part the sanitizer looks at, and the same spec sanitised.
constexpr std::string_view kJobSpec =
    R"(image: "cr.example/train:1"
       environment_variables { name: "FROM_STORE" keepcask_secret { secret_id: "kcsec-1" } }
       environment_variables { name: "PLAIN" value: "p" }
       volumes { source: "s3://a" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r" keepcask_secret { secret_id: "s" } } }
       volumes { source: "s3://b" mode: READ_ONLY
                 s3_config { endpoint: "e" region: "r"
                             credentials { access_key_id: "AK" secret_access_key: "SK"
                                           session_token: "ST" } } }
       registry_credentials { username: "u" password: "pw" }
       ssh_authorized_keys: "ssh-ed25519 AAAA" restart_attempts: -1 timeout { seconds: 3600 }
       injected_files { container_path: "/etc/a" content: "" }
       injected_files { container_path: "/etc/b" content: "xyz" })";

constexpr std::string_view kJobSpecHidden =
    R"(image: "cr.example/train:1"
       environment_variables { name: "FROM_STORE" value: "**HIDDEN**"
                               keepcask_secret { secret_id: "kcsec-1" } }
       environment_variables { name: "PLAIN" value: "**HIDDEN**" }
       volumes { source: "s3://a" mode: READ_WRITE
                 s3_config { endpoint: "e" region: "r" keepcask_secret { secret_id: "s" } } }
       volumes { source: "s3://b" mode: READ_ONLY
                 s3_config { endpoint: "e" region: "r"
                             credentials { access_key_id: "**HIDDEN**"
                                           secret_access_key: "**HIDDEN**"
                                           session_token: "**HIDDEN**" } } }
       registry_credentials { username: "u" password: "**HIDDEN**" }
       ssh_authorized_keys: "ssh-ed25519 AAAA" restart_attempts: -1 timeout { seconds: 3600 }
       injected_files { container_path: "/etc/a" content: "**HIDDEN**" }
       injected_files { container_path: "/etc/b" content: "**HIDDEN**" })";

INSTANTIATE_TEST_SUITE_P(
    Job, AiSanitizeTable,
    ::testing::Values(
        SanitizeCase{"Spec", "JobSpec", std::string(kJobSpec), std::string(kJobSpecHidden)},
        SanitizeCase{"SpecWithoutRegistryCredentialsStaysWithout", "JobSpec", R"(image: "i")",
                     R"(image: "i")"},
        SanitizeCase{"EnvironmentVariable", "JobSpec.EnvironmentVariable",
                     R"(name: "A" value: "v")", R"(name: "A" value: "**HIDDEN**")"},
        SanitizeCase{"Volume", "JobSpec.VolumeMount",
                     Cat({R"(s3_config { credentials { )", kCredentials, " } }"}),
                     Cat({R"(s3_config { credentials { )", kCredentialsHidden, " } }"})},
        SanitizeCase{"S3Config", "JobSpec.VolumeMount.S3Config", R"(credentials {})",
                     Cat({"credentials { ", kCredentialsHidden, " }"})},
        SanitizeCase{"S3Credentials", "JobSpec.VolumeMount.S3Config.S3Credentials",
                     std::string(kCredentials), std::string(kCredentialsHidden)},
        SanitizeCase{"RegistryCredentials", "JobSpec.RegistryCredentials",
                     R"(username: "u" password: "p" keepcask_secret_version: "kv")",
                     R"(username: "u" password: "**HIDDEN**" keepcask_secret_version: "kv")"},
        SanitizeCase{"FileInjection", "JobSpec.FileInjection", R"(content: "c")",
                     R"(content: "**HIDDEN**")"},
        SanitizeCase{"Resource", "Job",
                     Cat({R"(metadata { id: "aijob-1" } spec { )", kJobSpec,
                          R"( } status { state: FAILED instances { state: FAILED } })"}),
                     Cat({R"(metadata { id: "aijob-1" } spec { )", kJobSpecHidden,
                          R"( } status { state: FAILED instances { state: FAILED } })"})},
        SanitizeCase{"CreateRequest", "CreateJobRequest",
                     Cat({R"(metadata { parent_id: "project-1" } spec { )", kJobSpec, " }"}),
                     Cat({R"(metadata { parent_id: "project-1" } spec { )", kJobSpecHidden, " }"})},
        SanitizeCase{"ListItemByItem", "ListJobsResponse",
                     R"(items { spec { registry_credentials { password: "p" } } }
                        items { status { state: COMPLETED } } next_page_token: "n")",
                     R"(items { spec { registry_credentials { password: "**HIDDEN**" } } }
                        items { status { state: COMPLETED } } next_page_token: "n")"},
        SanitizeCase{"StateDetailsUnmarked", "JobStateDetails",
                     R"(code: "OOM" message: "out of memory" service_error { service: "s" })",
                     R"(code: "OOM" message: "out of memory" service_error { service: "s" })"}));

// Each injected file gets a hidden content of its own.
TEST(AiSanitizers, InjectedFileContentsAreSeparate) {
  std::unique_ptr<pb::Message> spec =
      Parse("JobSpec", R"(injected_files { content: "" } injected_files { content: "abc" })");
  ASSERT_NE(spec, nullptr);
  Sanitize(spec.get());
  const pb::FieldDescriptor* files = spec->GetDescriptor()->FindFieldByName("injected_files");
  const pb::Reflection* reflection = spec->GetReflection();
  ASSERT_EQ(reflection->FieldSize(*spec, files), 2);
  pb::Message* first = reflection->MutableRepeatedMessage(spec.get(), files, 0);
  const pb::FieldDescriptor* content = first->GetDescriptor()->FindFieldByName("content");
  first->GetReflection()->SetString(first, content, "changed");
  const pb::Message& second = reflection->GetRepeatedMessage(*spec, files, 1);
  EXPECT_EQ(second.GetReflection()->GetString(second, content), "**HIDDEN**");
}

TEST(AiSanitizers, LogShowsTheSanitisedCopyOnly) {
  std::unique_ptr<pb::Message> request = Parse("CreateJobRequest",
                                               R"(metadata { parent_id: "project-1" name: "train" }
               spec { image: "cr.example/train:1"
                      environment_variables { name: "TOKEN" value: "t0ps3cret" }
                      registry_credentials { username: "robot" password: "pa55word" } })");
  ASSERT_NE(request, nullptr);
  const std::string before = request->SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc request", {{"data", LogValue(request.get())}});

  ASSERT_EQ(handler->Lines().size(), 1u);
  const std::string line = handler->Lines()[0];
  EXPECT_THAT(line, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(line, HasSubstr("robot"));
  EXPECT_THAT(line, HasSubstr("cr.example/train:1"));
  EXPECT_THAT(line, Not(HasSubstr("t0ps3cret")));
  EXPECT_THAT(line, Not(HasSubstr("pa55word")));
  EXPECT_EQ(request->SerializeAsString(), before);
}

}  // namespace
}  // namespace vosdk::proto
