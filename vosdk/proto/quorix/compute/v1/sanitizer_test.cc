// What the log sanitizer does to the compute messages and to the example compute API:
// which messages it can change at all, and for each of them the sanitised form of a
// message in which every field that matters is set. The marks that drive it come from
// the .proto files, so a lost or misplaced `sensitive` shows here.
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

// A new message of type `type` (a full name) read from its text form.
std::unique_ptr<pb::Message> Parse(std::string_view type, std::string_view text) {
  const pb::Descriptor* descriptor =
      vosdk::proto::schema_testing::Pool().FindMessageTypeByName(std::string(type));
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

// The short names of the messages of `package` whose type has a sanitizer, and how many
// messages the package has in all.
std::set<std::string> SanitizedMessages(std::string_view package, int* count) {
  std::set<std::string> out;
  std::vector<const pb::Descriptor*> pending;
  for (const std::string& path : FilesOfPackage(package)) {
    const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) pending.push_back(file->message_type(i));
  }
  *count = 0;
  while (!pending.empty()) {
    const pb::Descriptor* m = pending.back();
    pending.pop_back();
    for (int i = 0; i < m->nested_type_count(); ++i) pending.push_back(m->nested_type(i));
    if (m->options().map_entry()) continue;
    ++*count;
    if (HasSanitizer(*m)) out.insert(m->full_name().substr(package.size() + 1));
  }
  return out;
}

TEST(ComputeSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.compute.v1", &count),
            (std::set<std::string>{"Instance", "InstanceSpec", "CreateInstanceRequest",
                                   "UpdateInstanceRequest", "ListInstancesResponse",
                                   "BatchGetResponse", "BatchGetResponse.BatchGetResult"}));
  EXPECT_EQ(count, 126);
}

TEST(ExampleComputeSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.example.compute.v1alpha1", &count),
            (std::set<std::string>{"Instance", "InstanceSpec", "ListInstancesResponse",
                                   "CreateInstanceRequest", "UpdateInstanceRequest", "TestingSpec",
                                   "WithSensitive", "TestSensitive"}));
  EXPECT_EQ(count, 33);
}

// One message before and after Sanitize, both in text form.
struct SanitizeCase {
  std::string name;
  std::string type;
  std::string input;
  std::string want;
};

void PrintTo(const SanitizeCase& c, std::ostream* out) { *out << c.name; }

class ComputeSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(ComputeSanitizeTable, SanitizesAsTheSchemaMarks) {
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

// A spec with every kind of nested part; none but the user data is sensitive.
constexpr std::string_view kSpecBody =
    R"(service_account_id: "serviceaccount-e00a" resources { platform: "gpu-h100-sxm" preset: "1gpu" }
       network_interfaces { name: "eth0" subnet_id: "vpcsubnet-e00a" ip_address {} }
       boot_disk { attach_mode: READ_WRITE managed_disk { name: "boot" spec { size_gibibytes: 10
                   type: NETWORK_SSD source_image_family { image_family: "ubuntu" } } } }
       filesystems { attach_mode: READ_ONLY mount_tag: "data" existing_filesystem { id: "f1" } }
       hostname: "vm-1" on_demand {})";

std::string Spec(std::string_view user_data) {
  return std::string(kSpecBody) + " cloud_init_user_data: \"" + std::string(user_data) + "\"";
}

std::string InSpec(std::string_view prefix, std::string_view user_data,
                   std::string_view suffix = "") {
  return std::string(prefix) + "spec { " + Spec(user_data) + " }" + std::string(suffix);
}

INSTANTIATE_TEST_SUITE_P(
    Compute, ComputeSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SpecUserDataHidden", "quorix.compute.v1.InstanceSpec",
                     Spec("#cloud-config\\npassword: x"), Spec("**HIDDEN**")},
        SanitizeCase{"EmptyUserDataHiddenToo", "quorix.compute.v1.InstanceSpec", "",
                     R"(cloud_init_user_data: "**HIDDEN**")"},
        SanitizeCase{"InstanceThroughItsSpec", "quorix.compute.v1.Instance",
                     InSpec(R"(metadata { id: "computeinstance-e00a" parent_id: "project-e00a" } )",
                            "secret", R"( status { state: RUNNING reconciling: true })"),
                     InSpec(R"(metadata { id: "computeinstance-e00a" parent_id: "project-e00a" } )",
                            "**HIDDEN**", R"( status { state: RUNNING reconciling: true })")},
        SanitizeCase{"InstanceWithoutSpecUnchanged", "quorix.compute.v1.Instance",
                     R"(metadata { id: "computeinstance-e00a" } status { state: STOPPED })",
                     R"(metadata { id: "computeinstance-e00a" } status { state: STOPPED })"},
        SanitizeCase{"CreateRequest", "quorix.compute.v1.CreateInstanceRequest",
                     InSpec(R"(metadata { parent_id: "project-e00a" name: "vm" } )", "secret"),
                     InSpec(R"(metadata { parent_id: "project-e00a" name: "vm" } )", "**HIDDEN**")},
        SanitizeCase{"CreateRequestWithoutSpecUnchanged", "quorix.compute.v1.CreateInstanceRequest",
                     R"(metadata { name: "vm" })", R"(metadata { name: "vm" })"},
        SanitizeCase{"UpdateRequest", "quorix.compute.v1.UpdateInstanceRequest",
                     InSpec(R"(metadata { id: "computeinstance-e00a" } )", ""),
                     InSpec(R"(metadata { id: "computeinstance-e00a" } )", "**HIDDEN**")},
        SanitizeCase{"ListItemByItem", "quorix.compute.v1.ListInstancesResponse",
                     R"(items { metadata { id: "i1" } }
                        items { spec { cloud_init_user_data: "secret" hostname: "h" } }
                        next_page_token: "page-2")",
                     R"(items { metadata { id: "i1" } }
                        items { spec { cloud_init_user_data: "**HIDDEN**" hostname: "h" } }
                        next_page_token: "page-2")"},
        SanitizeCase{
            "BatchGetValueByValue", "quorix.compute.v1.BatchGetResponse",
            R"(items { key: "a" value { instance { spec { cloud_init_user_data: "s" } } } }
                        items { key: "b" value {} }
                        items { key: "c" value { error { code: 5 message: "not found" } } })",
            R"(items { key: "a" value { instance { spec { cloud_init_user_data: "**HIDDEN**" } } } }
                        items { key: "b" value {} }
                        items { key: "c" value { error { code: 5 message: "not found" } } })"},
        SanitizeCase{"ResultWithNothingSetUnchanged",
                     "quorix.compute.v1.BatchGetResponse.BatchGetResult", "", ""},
        SanitizeCase{"ResultInstanceWithoutSpecUnchanged",
                     "quorix.compute.v1.BatchGetResponse.BatchGetResult",
                     R"(instance { metadata { id: "i1" } })",
                     R"(instance { metadata { id: "i1" } })"},
        // The details of an error are decoded with the registered types, sanitised and
        // encoded again under the standard type URL, without fields their type does not
        // declare; what cannot be decoded becomes an empty google.protobuf.Empty.
        SanitizeCase{"ResultErrorDetails", "quorix.compute.v1.BatchGetResponse.BatchGetResult",
                     R"(error { code: 5 message: "m"
                 details { [type.googleapis.com/quorix.compute.v1.InstanceSpec] {
                           cloud_init_user_data: "s" hostname: "h" } }
                 details { type_url: "type.googleapis.com/no.such.Type" value: "\010\001" }
                 details { type_url: "example.com/quorix.compute.v1.DiskAttachmentStatus"
                           value: "\n\001d\230\006\001" }
                 details { type_url: "type.googleapis.com/quorix.compute.v1.DiskAttachmentStatus"
                           value: "\377" } })",
                     R"(error { code: 5 message: "m"
                 details { [type.googleapis.com/quorix.compute.v1.InstanceSpec] {
                           cloud_init_user_data: "**HIDDEN**" hostname: "h" } }
                 details { type_url: "type.googleapis.com/google.protobuf.Empty" }
                 details { type_url: "type.googleapis.com/quorix.compute.v1.DiskAttachmentStatus"
                           value: "\n\001d" }
                 details { type_url: "type.googleapis.com/google.protobuf.Empty" } })"}));

INSTANTIATE_TEST_SUITE_P(
    ComputeUnmarked, ComputeSanitizeTable,
    ::testing::Values(
        SanitizeCase{
            "Disk", "quorix.compute.v1.Disk",
            R"(metadata { id: "computedisk-e00a" } spec { size_gibibytes: 1 type: NETWORK_SSD })",
            R"(metadata { id: "computedisk-e00a" } spec { size_gibibytes: 1 type: NETWORK_SSD })"},
        SanitizeCase{"ManagedDiskSpec", "quorix.compute.v1.AttachedDiskSpec",
                     R"(managed_disk { name: "d" labels { key: "k" value: "v" } })",
                     R"(managed_disk { name: "d" labels { key: "k" value: "v" } })"}));

constexpr std::string_view kExample = "quorix.example.compute.v1alpha1.";

std::string Example(std::string_view name) { return std::string(kExample) + std::string(name); }

// Every sensitive kind of TestSensitive set, and the messages reached through it.
constexpr std::string_view kTestSensitive =
    R"(sio_str_list: "a" sio_str_list: "b" sio_str_list: "c"
       sio_str_map { key: "k1" value: "v1" } sio_str_map { key: "k2" value: "v2" }
       sio_bool: true sio_int32: -3 sio_int64: 4 sio_uint64: 5 sio_enum: SPECIFIED
       sio_obj { a: 1 } sio_with_sensitive { secret: "s0" not_secret: "n0" }
       obj_with_sensitive { secret: "s1" not_secret: "n1" }
       list_with_sensitive { secret: "s2" } list_with_sensitive { not_secret: "n3" }
       map_with_sensitive { key: "m" value { secret: "s4" not_secret: "n4" } })";

constexpr std::string_view kTestSensitiveHidden =
    R"(sio_str_list: "**HIDDEN**" sio_str_map { key: "**HIDDEN**" value: "**HIDDEN**" }
       obj_with_sensitive { secret: "**HIDDEN**" not_secret: "n1" }
       list_with_sensitive { secret: "**HIDDEN**" }
       list_with_sensitive { secret: "**HIDDEN**" not_secret: "n3" }
       map_with_sensitive { key: "m" value { secret: "**HIDDEN**" not_secret: "n4" } })";

std::string Wrap(std::string_view prefix, std::string_view body, std::string_view suffix) {
  return std::string(prefix) + std::string(body) + std::string(suffix);
}

INSTANTIATE_TEST_SUITE_P(
    Example, ComputeSanitizeTable,
    ::testing::Values(
        SanitizeCase{"WithSensitive", Example("WithSensitive"), R"(secret: "s" not_secret: "n")",
                     R"(secret: "**HIDDEN**" not_secret: "n")"},
        SanitizeCase{"EmptyTestSensitive", Example("TestSensitive"), "",
                     R"(sio_str_list: "**HIDDEN**"
                        sio_str_map { key: "**HIDDEN**" value: "**HIDDEN**" })"},
        SanitizeCase{"EveryKindOfSensitiveField", Example("TestSensitive"),
                     std::string(kTestSensitive), std::string(kTestSensitiveHidden)},
        SanitizeCase{
            "TestingSpec", Example("TestingSpec"),
            Wrap(R"(any { [type.googleapis.com/quorix.example.compute.v1alpha1.WithSensitive] {
                        secret: "s" not_secret: "n" } }
                    any_out { type_url: "type.googleapis.com/no.such.Type" value: "x" }
                    sensitive_input_only: "s" sio_repeated: "kept" sio_bool: true
                    test_struct { fields { key: "k" value { string_value: "v" } } }
                    test_value { string_value: "v" } recursive { str: "r" }
                    test_sensitive { )",
                 kTestSensitive, " }"),
            Wrap(R"(any { [type.googleapis.com/quorix.example.compute.v1alpha1.WithSensitive] {
                        secret: "**HIDDEN**" not_secret: "n" } }
                    any_out { type_url: "type.googleapis.com/google.protobuf.Empty" }
                    sensitive_input_only: "**HIDDEN**" sio_repeated: "kept" sio_bool: true
                    test_struct { fields { key: "k" value { string_value: "v" } } }
                    test_value { string_value: "v" } recursive { str: "r" }
                    test_sensitive { )",
                 kTestSensitiveHidden, " }")},
        SanitizeCase{
            "AnyOfTestSensitive", Example("TestingSpec"),
            Wrap("any { [type.googleapis.com/quorix.example.compute.v1alpha1.TestSensitive] { ",
                 kTestSensitive, " } }"),
            Wrap("any { [type.googleapis.com/quorix.example.compute.v1alpha1.TestSensitive] { ",
                 kTestSensitiveHidden, R"( } } sensitive_input_only: "**HIDDEN**")")},
        SanitizeCase{"InstanceSpec", Example("InstanceSpec"),
                     R"(instance_name: "i" description: "d" zone_id: "z"
                        instance_metadata { key: "k" value: "v" }
                        testing { sensitive_input_only: "s" })",
                     R"(instance_name: "i" description: "**HIDDEN**" zone_id: "z"
                        instance_metadata { key: "k" value: "v" }
                        testing { sensitive_input_only: "**HIDDEN**" })"},
        SanitizeCase{"InstanceSpecWithoutTesting", Example("InstanceSpec"), "",
                     R"(description: "**HIDDEN**")"},
        SanitizeCase{"Instance", Example("Instance"),
                     R"(metadata { id: "i" } spec { description: "d" } status { state: RUNNING })",
                     R"(metadata { id: "i" } spec { description: "**HIDDEN**" }
                        status { state: RUNNING })"},
        SanitizeCase{"InstanceWithoutSpecUnchanged", Example("Instance"), R"(metadata { id: "i" })",
                     R"(metadata { id: "i" })"},
        SanitizeCase{"CreateRequest", Example("CreateInstanceRequest"),
                     R"(spec { description: "d" })", R"(spec { description: "**HIDDEN**" })"},
        SanitizeCase{"UpdateRequest", Example("UpdateInstanceRequest"),
                     R"(metadata { id: "i" } spec { description: "d" })",
                     R"(metadata { id: "i" } spec { description: "**HIDDEN**" })"},
        SanitizeCase{"ListItemByItem", Example("ListInstancesResponse"),
                     R"(items { spec { description: "d" } } items { metadata { id: "i2" } }
                        next_page_token: "t")",
                     R"(items { spec { description: "**HIDDEN**" } } items { metadata { id: "i2" } }
                        next_page_token: "t")"},
        // The secret of GetSecretResponse carries no mark, so it is logged as it is.
        SanitizeCase{"UnmarkedSecretResponse", Example("GetSecretResponse"), R"(secret: "value")",
                     R"(secret: "value")"}));

TEST(ComputeSanitizers, LogShowsTheSanitisedCopyOnly) {
  std::unique_ptr<pb::Message> request =
      Parse("quorix.compute.v1.CreateInstanceRequest",
            R"(metadata { parent_id: "project-e00a" } spec { cloud_init_user_data: "pa55word"
               hostname: "vm-1" })");
  ASSERT_NE(request, nullptr);
  const std::string before = request->SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc request", {{"data", LogValue(request.get())}});

  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("**HIDDEN**"));
  EXPECT_THAT(handler->Lines()[0], HasSubstr("vm-1"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("pa55word")));
  EXPECT_EQ(request->SerializeAsString(), before);
}

}  // namespace
}  // namespace vosdk::proto
