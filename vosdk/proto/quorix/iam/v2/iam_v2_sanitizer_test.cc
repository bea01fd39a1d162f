// What the log sanitizer does to the messages of quorix.iam.v2: exactly four messages can
// change (the access-key secret and the messages that hold it), and each of them logs
// with the secret hidden while the caller's message keeps it. The `sensitive` marks that
// drive this come from the package's .proto files, so a lost or misplaced mark shows here.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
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
#include "quorix/iam/v2/access_key.pb.h"
#include "quorix/iam/v2/access_key_service.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace {

namespace pb = google::protobuf;
namespace v2 = quorix::iam::v2;

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kPackage = "quorix.iam.v2";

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

TEST(IamV2Sanitizers, ExactlyTheFourAccessKeyMessagesHaveOne) {
  std::set<std::string> with_sanitizer;
  int messages = 0;
  for (const std::string& path : vosdk::proto::FilesOfPackage(kPackage)) {
    const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) {
      ++messages;  // the package nests no message
      if (vosdk::proto::HasSanitizer(*file->message_type(i))) {
        with_sanitizer.insert(file->message_type(i)->name());
      }
    }
  }
  EXPECT_EQ(messages, 36);
  EXPECT_EQ(with_sanitizer,
            (std::set<std::string>{"AccessKey", "AccessKeyStatus", "GetAccessKeySecretResponse",
                                   "ListAccessKeysResponse"}));
}

// One message before and after Sanitize, both in text form.
struct SanitizeCase {
  std::string name;
  std::string type;
  std::string input;
  std::string want;
};

void PrintTo(const SanitizeCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<SanitizeCase>& info) { return info.param.name; }

class IamV2SanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(IamV2SanitizeTable, HidesTheSecretAndNothingElse) {
  const SanitizeCase& c = GetParam();
  std::unique_ptr<pb::Message> message = Parse(c.type, c.input);
  std::unique_ptr<pb::Message> want = Parse(c.type, c.want);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(want, nullptr);
  const std::string original = message->SerializeAsString();

  // The copy a log shows is sanitised; the message it was made from is not touched.
  std::unique_ptr<pb::Message> copy = vosdk::proto::SanitizedCopy(*message);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*copy, *want))
      << "got:  " << copy->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  EXPECT_EQ(message->SerializeAsString(), original);

  // In place, the same result.
  vosdk::proto::Sanitize(message.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*message, *want))
      << "got:  " << message->ShortDebugString() << "\nwant: " << want->ShortDebugString();
}

constexpr std::string_view kKeyMetadataAndSpec =
    R"(metadata { id: "accesskey-1" parent_id: "tenant-1" name: "ci" }
       spec { account { service_account { id: "serviceaccount-1" } }
              expires_at { seconds: 1900000000 } description: "AWS CLI key"
              secret_delivery_mode: INLINE })";

std::string Key(std::string_view status) {
  return std::string(kKeyMetadataAndSpec) + std::string(status);
}

INSTANTIATE_TEST_SUITE_P(
    AccessKeys, IamV2SanitizeTable,
    ::testing::Values(
        SanitizeCase{"StatusSecretHidden", "AccessKeyStatus",
                     R"(state: ACTIVE fingerprint: "fp" algorithm: "hmac" key_size: 256
                        aws_access_key_id: "AKIA1" secret: "s3cr3t" secret_reference_id: "ref-1")",
                     R"(state: ACTIVE fingerprint: "fp" algorithm: "hmac" key_size: 256
                        aws_access_key_id: "AKIA1" secret: "**HIDDEN**"
                        secret_reference_id: "ref-1")"},
        SanitizeCase{"EmptySecretHiddenToo", "AccessKeyStatus", R"(state: EXPIRED)",
                     R"(state: EXPIRED secret: "**HIDDEN**")"},
        SanitizeCase{"KeyThroughItsStatus", "AccessKey",
                     Key(R"(status { aws_access_key_id: "AKIA1" secret: "s3cr3t" })"),
                     Key(R"(status { aws_access_key_id: "AKIA1" secret: "**HIDDEN**" })")},
        SanitizeCase{"KeyWithoutStatusStaysWithout", "AccessKey", Key(""), Key("")},
        SanitizeCase{"SecretResponse", "GetAccessKeySecretResponse",
                     R"(aws_access_key_id: "AKIA1" secret: "s3cr3t")",
                     R"(aws_access_key_id: "AKIA1" secret: "**HIDDEN**")"},
        SanitizeCase{"EmptySecretResponse", "GetAccessKeySecretResponse", "",
                     R"(secret: "**HIDDEN**")"},
        SanitizeCase{"ListItemByItem", "ListAccessKeysResponse",
                     R"(items { status { secret: "one" } } items { metadata { id: "k2" } }
                        items { status { state: DELETED } } next_page_token: "page-2")",
                     R"(items { status { secret: "**HIDDEN**" } } items { metadata { id: "k2" } }
                        items { status { state: DELETED secret: "**HIDDEN**" } }
                        next_page_token: "page-2")"}),
    CaseName);

// Messages beside the secret: their strings look like secrets but are not marked, and
// the access-key requests carry no status.
INSTANTIATE_TEST_SUITE_P(
    Unmarked, IamV2SanitizeTable,
    ::testing::Values(
        SanitizeCase{"CreateKeyRequest", "CreateAccessKeyRequest",
                     R"(metadata { parent_id: "tenant-1" } spec { description: "secret" })",
                     R"(metadata { parent_id: "tenant-1" } spec { description: "secret" })"},
        SanitizeCase{"ByAwsIdRequest", "GetAccessKeyByAwsIdRequest",
                     R"(aws_access_key_id: "AKIA1")", R"(aws_access_key_id: "AKIA1")"},
        SanitizeCase{"ListKeysFilter", "ListAccessKeysRequest",
                     R"(parent_id: "tenant-1" filter: "name = 'x'")",
                     R"(parent_id: "tenant-1" filter: "name = 'x'")"},
        SanitizeCase{"Project", "Project",
                     R"(metadata { id: "project-1" } spec { region: "eu-north1" }
                        status { project_state: PURGING })",
                     R"(metadata { id: "project-1" } spec { region: "eu-north1" }
                        status { project_state: PURGING })"},
        SanitizeCase{"UpdateTenant", "UpdateTenantRequest",
                     R"(metadata { id: "tenant-1" } spec {} name_prefix: "acme")",
                     R"(metadata { id: "tenant-1" } spec {} name_prefix: "acme")"}),
    CaseName);

TEST(IamV2Sanitizers, LogShowsTheSanitisedCopyOnly) {
  v2::GetAccessKeySecretResponse response;
  response.set_aws_access_key_id("AKIAEXAMPLE");
  response.set_secret("wJalrXUtnFEMI");
  const std::string before = response.SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  const quorix::log::Logger logger(handler);
  logger.Debug("grpc response", {{"data", vosdk::proto::LogValue(&response)}});

  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("AKIAEXAMPLE"));
  EXPECT_THAT(handler->Lines()[0], HasSubstr("**HIDDEN**"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("wJalrXUtnFEMI")));
  EXPECT_EQ(response.SerializeAsString(), before);
  EXPECT_EQ(response.secret(), "wJalrXUtnFEMI");
}

TEST(IamV2Sanitizers, AKeyWithoutStatusLogsAsItIs) {
  std::unique_ptr<pb::Message> key = Parse("AccessKey", Key(""));
  ASSERT_NE(key, nullptr);
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc response",
                                     {{"data", vosdk::proto::LogValue(key.get())}});
  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("AWS CLI key"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("status")));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("HIDDEN")));
}

}  // namespace
