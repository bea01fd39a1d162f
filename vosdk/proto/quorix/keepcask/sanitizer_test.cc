// What the log sanitizer does to the secrets store: every payload entry that a message
// reaches, on its own, in a version, in a secret's first version or in a page of them,
// has its key and its text or binary value hidden; the oneof keeps its member, an entry
// without a value gains none, and everything around the entries stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/log.h"
#include "quorix/keepcask/v1/payload_service.pb.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KeepcaskSanitizers, ExactlyTheMessagesThatReachAPayload) {
  int count = 0;
  EXPECT_EQ(
      SanitizedMessages("quorix.keepcask.v1", &count),
      (std::set<std::string>{"Payload", "SecretPayload", "SecretPayloadEntry", "SecretVersion",
                             "SecretVersionSpec", "CreateSecretVersionRequest",
                             "ListSecretVersionsResponse", "Secret", "SecretSpec",
                             "CreateSecretRequest", "UpdateSecretRequest", "ListSecretsResponse"}));
  EXPECT_EQ(count, 25);
}

class KeepcaskSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(KeepcaskSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string Kc(const char* name) { return std::string("quorix.keepcask.v1.") + name; }

// A text entry, a binary entry and an entry without a value, and their hidden forms.
constexpr char kEntries[] =
    R"(payload { key: "user" string_value: "admin" }
       payload { key: "cert" binary_value: "\001\002\003" }
       payload { key: "" })";
constexpr char kHiddenEntries[] =
    R"(payload { key: "**HIDDEN**" string_value: "**HIDDEN**" }
       payload { key: "**HIDDEN**" binary_value: "**HIDDEN**" }
       payload { key: "**HIDDEN**" })";

std::string With(const char* prefix, const char* entries, const char* suffix = "") {
  return std::string(prefix) + entries + suffix;
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, KeepcaskSanitizeTable,
    ::testing::Values(
        SanitizeCase{"EmptyKeyNoValue", Kc("Payload"), "", R"(key: "**HIDDEN**")"},
        SanitizeCase{"ShortBinaryGrowsToTenBytes", Kc("Payload"), R"(key: "k" binary_value: "abc")",
                     R"(key: "**HIDDEN**" binary_value: "**HIDDEN**")"},
        SanitizeCase{"EmptyTextStaysTheMember", Kc("Payload"), R"(key: "k" string_value: "")",
                     R"(key: "**HIDDEN**" string_value: "**HIDDEN**")"},
        SanitizeCase{"SecretPayloadEveryEntry", Kc("SecretPayload"),
                     R"(version_id: "kcsecver-e00a"
                        data { key: "a" string_value: "1" } data { key: "b" binary_value: "2" })",
                     R"(version_id: "kcsecver-e00a"
                        data { key: "**HIDDEN**" string_value: "**HIDDEN**" }
                        data { key: "**HIDDEN**" binary_value: "**HIDDEN**" })"},
        SanitizeCase{"EntryWithoutDataUnchanged", Kc("SecretPayloadEntry"),
                     R"(version_id: "kcsecver-e00a")", R"(version_id: "kcsecver-e00a")"},
        SanitizeCase{"EntryData", Kc("SecretPayloadEntry"),
                     R"(version_id: "v" data { key: "a" string_value: "1" })",
                     R"(version_id: "v" data { key: "**HIDDEN**" string_value: "**HIDDEN**" })"},
        SanitizeCase{"RequestsLeftAlone", Kc("GetPayloadByKeyRequest"),
                     R"(secret_id: "kcsec-e00a" version_id: "v" key: "password")",
                     R"(secret_id: "kcsec-e00a" version_id: "v" key: "password")"}));

INSTANTIATE_TEST_SUITE_P(
    Versions, KeepcaskSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SpecAllThreeKinds", Kc("SecretVersionSpec"),
                     With(R"(description: "d" set_primary: true )", kEntries),
                     With(R"(description: "d" set_primary: true )", kHiddenEntries)},
        SanitizeCase{"VersionAsServedHasNoPayload", Kc("SecretVersion"),
                     R"(metadata { id: "kcsecver-e00a" parent_id: "kcsec-e00a" }
                        spec { description: "d" } status { state: ACTIVE })",
                     R"(metadata { id: "kcsecver-e00a" parent_id: "kcsec-e00a" }
                        spec { description: "d" } status { state: ACTIVE })"},
        SanitizeCase{"VersionWithPayload", Kc("SecretVersion"),
                     With(R"(metadata { id: "kcsecver-e00a" } spec { )", kEntries, " }"),
                     With(R"(metadata { id: "kcsecver-e00a" } spec { )", kHiddenEntries, " }")},
        SanitizeCase{"CreateVersion", Kc("CreateSecretVersionRequest"),
                     With(R"(metadata { parent_id: "kcsec-e00a" } spec { )", kEntries, " }"),
                     With(R"(metadata { parent_id: "kcsec-e00a" } spec { )", kHiddenEntries, " }")},
        SanitizeCase{"VersionPage", Kc("ListSecretVersionsResponse"),
                     R"(items { spec { payload { key: "a" string_value: "1" } } }
                        items { metadata { id: "v2" } }
                        next_page_token: "t")",
                     R"(items { spec { payload { key: "**HIDDEN**" string_value: "**HIDDEN**" } } }
                        items { metadata { id: "v2" } }
                        next_page_token: "t")"}));

INSTANTIATE_TEST_SUITE_P(
    Secrets, KeepcaskSanitizeTable,
    ::testing::Values(
        SanitizeCase{"SpecFirstVersion", Kc("SecretSpec"),
                     With(R"(description: "d" primary_version_id: "kcsecver-e00a"
                             secret_version { )",
                          kEntries, " }"),
                     With(R"(description: "d" primary_version_id: "kcsecver-e00a"
                             secret_version { )",
                          kHiddenEntries, " }")},
        SanitizeCase{"SecretWithoutSpecUnchanged", Kc("Secret"),
                     R"(metadata { id: "kcsec-e00a" } status { state: SCHEDULED_FOR_DELETION })",
                     R"(metadata { id: "kcsec-e00a" } status { state: SCHEDULED_FOR_DELETION })"},
        SanitizeCase{
            "SecretThroughSpec", Kc("Secret"),
            With(R"(metadata { id: "kcsec-e00a" } spec { secret_version { )", kEntries, " } }"),
            With(R"(metadata { id: "kcsec-e00a" } spec { secret_version { )", kHiddenEntries,
                 " } }")},
        SanitizeCase{"CreateSecret", Kc("CreateSecretRequest"),
                     R"(metadata { parent_id: "project-e00a" name: "db" }
                        spec { secret_version { payload { key: "pw" string_value: "x" } } })",
                     R"(metadata { parent_id: "project-e00a" name: "db" }
                        spec { secret_version { payload { key: "**HIDDEN**"
                                                          string_value: "**HIDDEN**" } } })"},
        SanitizeCase{"UpdateSecretPrimaryOnly", Kc("UpdateSecretRequest"),
                     R"(metadata { id: "kcsec-e00a" } spec { primary_version_id: "v2" })",
                     R"(metadata { id: "kcsec-e00a" } spec { primary_version_id: "v2" })"},
        // The second secret has no spec: the walk skips it and goes on.
        SanitizeCase{"SecretPageSkipsSecretsWithoutSpec", Kc("ListSecretsResponse"),
                     R"(next_page_token: "t"
                        items { spec { secret_version { payload { key: "a" string_value: "1" } } } }
                        items { metadata { id: "kcsec-2" } }
                        items { spec { secret_version { payload { key: "c" binary_value: "3" } } } })",
                     R"(next_page_token: "t"
                        items { spec { secret_version { payload { key: "**HIDDEN**"
                                                                  string_value: "**HIDDEN**" } } } }
                        items { metadata { id: "kcsec-2" } }
                        items { spec { secret_version { payload { key: "**HIDDEN**"
                                                                  binary_value: "**HIDDEN**" } } } })"}));

TEST(KeepcaskSanitizers, LogShowsMaskedEntriesAndTheCallerKeepsTheDecryptedOnes) {
  quorix::keepcask::v1::SecretPayload response;
  response.set_version_id("kcsecver-e00a");
  auto* entry = response.add_data();
  entry->set_key("db-password");
  entry->set_string_value("s3cr3t-value");
  const std::string before = response.SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc response", {{"data", LogValue(&response)}});

  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("kcsecver-e00a"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("db-password")));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("s3cr3t-value")));
  EXPECT_EQ(response.SerializeAsString(), before);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
