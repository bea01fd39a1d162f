// What the log sanitizer does to the messages of quorix.iam.v1: which messages it can
// change at all, and for each of them the sanitised form of a message in which every
// field that matters is set. The marks that drive it (`sensitive`, `credentials`) come
// from the package's .proto files, so a lost or misplaced mark shows here.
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

namespace {

namespace pb = google::protobuf;

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kIamV1Package = "quorix.iam.v1";

const pb::Descriptor* Type(std::string_view name) {
  return vosdk::proto::schema_testing::Pool().FindMessageTypeByName(std::string(kIamV1Package) +
                                                                    "." + std::string(name));
}

// A new message of the package's type `type` read from its text form.
std::unique_ptr<pb::Message> Parse(std::string_view type, std::string_view text) {
  const pb::Descriptor* descriptor = Type(type);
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

TEST(IamV1Sanitizers, ExactlyTheseMessagesHaveOne) {
  const std::set<std::string> expected = {
      "AccessKey",
      "AccessKeyStatus",
      "GetAccessKeySecretOnceResponse",
      "ListAccessKeysResponse",
      "GroupMembershipWithAttributes",
      "ListGroupMembershipsWithAttributesResponse",
      "Invitation",
      "InvitationSpec",
      "CreateInvitationRequest",
      "ListInvitationsRequest",
      "ListInvitationsResponse",
      "UpdateInvitationRequest",
      "CreateInvitationToGroupsRequest",
      "AcceptInvitationRequest",
      "GetProfileResponse",
      "UserProfile",
      "IssueStaticKeyResponse",
      "FindStaticKeyRequest",
      "RevokeStaticKeyRequest",
      "TenantUserAccount",
      "TenantUserAccountWithAttributes",
      "UserAttributes",
      "TenantUserAccountSpec",
      "TenantUserAccountSpec.VisibleAttributes",
      "ListTenantUserAccountsRequest",
      "ListTenantUserAccountsResponse",
      "ListTenantUserAccountsWithAttributesRequest",
      "ListTenantUserAccountsWithAttributesResponse",
      "ExchangeTokenRequest",
      "CreateTokenResponse",
      "UserAccountExternalId",
  };
  EXPECT_EQ(expected.size(), 31u);

  std::set<std::string> actual;
  int messages = 0;
  std::vector<const pb::Descriptor*> pending;
  for (const std::string& path : vosdk::proto::FilesOfPackage(kIamV1Package)) {
    const pb::FileDescriptor* file = vosdk::proto::schema_testing::Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i) pending.push_back(file->message_type(i));
  }
  while (!pending.empty()) {
    const pb::Descriptor* m = pending.back();
    pending.pop_back();
    for (int i = 0; i < m->nested_type_count(); ++i) pending.push_back(m->nested_type(i));
    if (m->options().map_entry()) continue;
    ++messages;
    if (vosdk::proto::HasSanitizer(*m))
      actual.insert(m->full_name().substr(kIamV1Package.size() + 1));
  }
  EXPECT_EQ(messages, 171);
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

class IamV1SanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(IamV1SanitizeTable, SanitizesAsTheSchemaMarks) {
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

  // In place, the same result; a second pass changes nothing more.
  vosdk::proto::Sanitize(message.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*message, *want))
      << "got:  " << message->ShortDebugString() << "\nwant: " << want->ShortDebugString();
  vosdk::proto::Sanitize(message.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*message, *want))
      << "second pass: " << message->ShortDebugString();
}

// The ten sensitive attributes of a person, all hidden, in the form a sanitised
// UserAttributes takes whatever it held.
constexpr std::string_view kHiddenAttributes =
    R"(sub: "**HIDDEN**" name: "**HIDDEN**" given_name: "**HIDDEN**"
       family_name: "**HIDDEN**" preferred_username: "**HIDDEN**" picture: "**HIDDEN**"
       email: "**HIDDEN**" zoneinfo: "**HIDDEN**" locale: "**HIDDEN**"
       phone_number: "**HIDDEN**")";

std::string Hidden(std::string_view prefix, std::string_view suffix = "") {
  return std::string(prefix) + std::string(kHiddenAttributes) + std::string(suffix);
}

constexpr std::string_view kAttributes =
    R"(sub: "user-sub" name: "Ann Lee" given_name: "Ann" family_name: "Lee"
       preferred_username: "ann" picture: "https://pics/ann" email: "ann@example.com"
       email_verified: true zoneinfo: "Europe/Amsterdam" locale: "nl-NL"
       phone_number: "+31 6 1234" phone_number_verified: false)";

std::string With(std::string_view prefix, std::string_view suffix = "") {
  return std::string(prefix) + std::string(kAttributes) + std::string(suffix);
}

INSTANTIATE_TEST_SUITE_P(
    AccessKeys, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"StatusSecretHidden", "AccessKeyStatus",
                     R"(state: ACTIVE fingerprint: "fp" algorithm: "a" key_size: 2048
                        aws_access_key_id: "AKIA1" secret: "s3cr3t")",
                     R"(state: ACTIVE fingerprint: "fp" algorithm: "a" key_size: 2048
                        aws_access_key_id: "AKIA1" secret: "**HIDDEN**")"},
        SanitizeCase{"EmptySecretHiddenToo", "AccessKeyStatus", "", R"(secret: "**HIDDEN**")"},
        SanitizeCase{"KeyThroughItsStatus", "AccessKey",
                     R"(metadata { id: "accesskey-1" parent_id: "project-1" }
                        spec { description: "ci" account { service_account { id: "sa-1" } } }
                        status { secret: "s3cr3t" aws_access_key_id: "AKIA1" })",
                     R"(metadata { id: "accesskey-1" parent_id: "project-1" }
                        spec { description: "ci" account { service_account { id: "sa-1" } } }
                        status { secret: "**HIDDEN**" aws_access_key_id: "AKIA1" })"},
        SanitizeCase{"KeyWithoutStatusStaysWithout", "AccessKey",
                     R"(metadata { id: "accesskey-1" })", R"(metadata { id: "accesskey-1" })"},
        SanitizeCase{"SecretOnce", "GetAccessKeySecretOnceResponse", R"(secret: "s3cr3t")",
                     R"(secret: "**HIDDEN**")"},
        SanitizeCase{"ListItemByItem", "ListAccessKeysResponse",
                     R"(items { status { secret: "one" } } items { metadata { id: "k2" } }
                        items { status { secret: "" } } next_page_token: "page-2")",
                     R"(items { status { secret: "**HIDDEN**" } } items { metadata { id: "k2" } }
                        items { status { secret: "**HIDDEN**" } } next_page_token: "page-2")"},
        SanitizeCase{"KeyIdentityHasNothingToHide", "DeleteAccessKeyRequest",
                     R"(id { aws_access_key_id: "AKIA1" })",
                     R"(id { aws_access_key_id: "AKIA1" })"}));

INSTANTIATE_TEST_SUITE_P(
    GroupMemberships, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"UserAttributesMember", "GroupMembershipWithAttributes",
                     With(R"(group_membership { metadata { id: "m-1" } spec { member_id: "u-1" } }
                             group_member_kind { kind: ORDINARY_TENANT_USER_ACCOUNT }
                             user_attributes { )",
                          "}"),
                     Hidden(R"(group_membership { metadata { id: "m-1" } spec { member_id: "u-1" } }
                               group_member_kind { kind: ORDINARY_TENANT_USER_ACCOUNT }
                               user_attributes { email_verified: true phone_number_verified: false )",
                            "}")},
        SanitizeCase{"ServiceAccountMemberShownAsItIs", "GroupMembershipWithAttributes",
                     R"(group_member_kind { kind: SERVICE_ACCOUNT }
                        service_account_attributes { name: "robot" description: "ci" })",
                     R"(group_member_kind { kind: SERVICE_ACCOUNT }
                        service_account_attributes { name: "robot" description: "ci" })"},
        SanitizeCase{"ErrorMemberShownAsItIs", "GroupMembershipWithAttributes",
                     R"(error { message: "no attributes" })",
                     R"(error { message: "no attributes" })"},
        SanitizeCase{"ListOfMemberships", "ListGroupMembershipsWithAttributesResponse",
                     R"(memberships { user_attributes { email: "a@b.c" } }
                        memberships { error { message: "x" } } next_page_token: "p")",
                     Hidden("memberships { user_attributes { ",
                            R"(} } memberships { error { message: "x" } } next_page_token: "p")")},
        SanitizeCase{"PlainMembershipHidesNothing", "GroupMembership",
                     R"(status { tenant_user_account_status { state: BLOCKED } })",
                     R"(status { tenant_user_account_status { state: BLOCKED } })"}));

INSTANTIATE_TEST_SUITE_P(
    Invitations, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"EmailHiddenDescriptionKept", "InvitationSpec",
                     R"(description: "welcome" email: "bob@example.com")",
                     R"(description: "welcome" email: "**HIDDEN**")"},
        SanitizeCase{"NoContactNothingToHide", "InvitationSpec", R"(description: "welcome")",
                     R"(description: "welcome")"},
        SanitizeCase{"EmptyEmailSetIsHidden", "InvitationSpec", R"(email: "")",
                     R"(email: "**HIDDEN**")"},
        SanitizeCase{"InvitationThroughItsSpec", "Invitation",
                     R"(metadata { id: "inv-1" } spec { email: "bob@example.com" }
                        status { tenant_user_account_id: "tua-1" state: PENDING })",
                     R"(metadata { id: "inv-1" } spec { email: "**HIDDEN**" }
                        status { tenant_user_account_id: "tua-1" state: PENDING })"},
        SanitizeCase{"InvitationWithoutSpec", "Invitation", R"(metadata { id: "inv-1" })",
                     R"(metadata { id: "inv-1" })"},
        SanitizeCase{"CreateRequest", "CreateInvitationRequest",
                     R"(metadata { parent_id: "tenant-1" } spec { email: "bob@example.com" }
                        no_send: true expires_in { seconds: 3600 })",
                     R"(metadata { parent_id: "tenant-1" } spec { email: "**HIDDEN**" }
                        no_send: true expires_in { seconds: 3600 })"},
        SanitizeCase{"UpdateRequest", "UpdateInvitationRequest",
                     R"(spec { description: "d" email: "bob@example.com" })",
                     R"(spec { description: "d" email: "**HIDDEN**" })"},
        SanitizeCase{"ToGroupsRequest", "CreateInvitationToGroupsRequest",
                     R"(spec { email: "bob@example.com" } group_ids: "group-1")",
                     R"(spec { email: "**HIDDEN**" } group_ids: "group-1")"},
        SanitizeCase{"ToGroupsRequestWithoutSpec", "CreateInvitationToGroupsRequest",
                     R"(group_ids: "group-1")", R"(group_ids: "group-1")"},
        SanitizeCase{"ListFilterHiddenEvenWhenEmpty", "ListInvitationsRequest",
                     R"(parent_id: "tenant-1" page_size: 5 page_token: "p")",
                     R"(parent_id: "tenant-1" page_size: 5 page_token: "p"
                        filter: "**HIDDEN**")"},
        SanitizeCase{"ListFilterHidden", "ListInvitationsRequest",
                     R"(filter: "email = 'bob@example.com'")", R"(filter: "**HIDDEN**")"},
        SanitizeCase{"ListResponse", "ListInvitationsResponse",
                     R"(items { spec { email: "a@b.c" } } items { metadata { id: "i2" } }
                        next_page_token: "n")",
                     R"(items { spec { email: "**HIDDEN**" } } items { metadata { id: "i2" } }
                        next_page_token: "n")"},
        SanitizeCase{"AcceptCode", "AcceptInvitationRequest", R"(code: "123456")",
                     R"(code: "**HIDDEN**")"},
        SanitizeCase{"AcceptEmptyCode", "AcceptInvitationRequest", "", R"(code: "**HIDDEN**")"}));

INSTANTIATE_TEST_SUITE_P(
    Profiles, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"UserProfile", "GetProfileResponse",
                     With(R"(user_profile { id: "useraccount-1"
                               federation_info { federation_user_account_id: "ann@idp"
                                                 federation_id: "federation-1" }
                               tenants { tenant_id: "tenant-1" tenant_user_account_state: ACTIVE }
                               user_account_state: ACTIVE
                               attributes { )",
                          "} }"),
                     Hidden(R"(user_profile { id: "useraccount-1"
                                 federation_info { federation_user_account_id: "**HIDDEN**"
                                                   federation_id: "federation-1" }
                                 tenants { tenant_id: "tenant-1" tenant_user_account_state: ACTIVE }
                                 user_account_state: ACTIVE
                                 attributes { email_verified: true phone_number_verified: false )",
                            "} }")},
        SanitizeCase{"RetrievingErrorShownAsItIs", "UserProfile",
                     R"(id: "u" retrieving_error { message: "unavailable" })",
                     R"(id: "u" retrieving_error { message: "unavailable" })"},
        SanitizeCase{"ServiceAccountProfileShownAsItIs", "GetProfileResponse",
                     R"(service_account_profile { info { metadata { id: "sa-1" } } })",
                     R"(service_account_profile { info { metadata { id: "sa-1" } } })"},
        SanitizeCase{"AnonymousProfileShownAsItIs", "GetProfileResponse", R"(anonymous_profile {})",
                     R"(anonymous_profile {})"},
        SanitizeCase{"FederationIdOnlyTheAccountIdHidden", "UserAccountExternalId",
                     R"(federation_id: "federation-1")",
                     R"(federation_user_account_id: "**HIDDEN**" federation_id: "federation-1")"}));

INSTANTIATE_TEST_SUITE_P(
    StaticKeys, IamV1SanitizeTable,
    ::testing::Values(SanitizeCase{"IssueTokenAndOperation", "IssueStaticKeyResponse",
                                   R"(token: "sk.secret"
                        operation {
                          id: "op-1"
                          request {
                            [type.googleapis.com/quorix.iam.v1.AcceptInvitationRequest] {
                              code: "123" }
                          }
                          progress_data { type_url: "type.googleapis.com/quorix.nowhere.Progress"
                                          value: "\x08\x01" }
                        })",
                                   R"(token: "**HIDDEN**"
                        operation {
                          id: "op-1"
                          request {
                            [type.googleapis.com/quorix.iam.v1.AcceptInvitationRequest] {
                              code: "**HIDDEN**" }
                          }
                          progress_data { type_url: "type.googleapis.com/google.protobuf.Empty" }
                        })"},
                      SanitizeCase{"IssueWithoutOperation", "IssueStaticKeyResponse", "",
                                   R"(token: "**HIDDEN**")"},
                      SanitizeCase{"Find", "FindStaticKeyRequest", R"(token: "sk.secret")",
                                   R"(token: "**HIDDEN**")"},
                      SanitizeCase{"Revoke", "RevokeStaticKeyRequest", R"(token: "sk.secret")",
                                   R"(token: "**HIDDEN**")"},
                      SanitizeCase{
                          "KeyCarriesNoToken", "FindStaticKeyResponse",
                          R"(static_key { metadata { id: "sk-1" } spec { service: KOLVAR } })",
                          R"(static_key { metadata { id: "sk-1" } spec { service: KOLVAR } })"}));

INSTANTIATE_TEST_SUITE_P(
    TenantUserAccounts, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"AllAttributesHidden", "UserAttributes", std::string(kAttributes),
                     Hidden("", " email_verified: true phone_number_verified: false")},
        SanitizeCase{"AbsentAttributesBecomeHidden", "UserAttributes", "", Hidden("")},
        SanitizeCase{"VisibleAttributesOneElement", "TenantUserAccountSpec.VisibleAttributes",
                     R"(attribute: "email" attribute: "name" attribute: "phone")",
                     R"(attribute: "**HIDDEN**")"},
        SanitizeCase{"VisibleAttributesEmptyList", "TenantUserAccountSpec.VisibleAttributes", "",
                     R"(attribute: "**HIDDEN**")"},
        SanitizeCase{"SpecThroughVisibleAttributes", "TenantUserAccountSpec",
                     R"(visible_attributes { attribute: "email" })",
                     R"(visible_attributes { attribute: "**HIDDEN**" })"},
        SanitizeCase{"SpecWithoutVisibleAttributes", "TenantUserAccountSpec", "", ""},
        SanitizeCase{
            "AccountThroughItsSpec", "TenantUserAccount",
            R"(metadata { id: "tua-1" } spec { visible_attributes {} }
                        status { state: BLOCKED user_account_state: ACTIVE invitation_id: "i" })",
            R"(metadata { id: "tua-1" } spec { visible_attributes { attribute: "**HIDDEN**" } }
                        status { state: BLOCKED user_account_state: ACTIVE invitation_id: "i" })"},
        SanitizeCase{
            "WithAttributes", "TenantUserAccountWithAttributes",
            With(R"(tenant_user_account { spec { visible_attributes { attribute: "x" } } }
                             attributes { )",
                 "}"),
            Hidden(
                R"(tenant_user_account { spec { visible_attributes { attribute: "**HIDDEN**" } } }
                               attributes { email_verified: true phone_number_verified: false )",
                "}")},
        SanitizeCase{"WithError", "TenantUserAccountWithAttributes",
                     R"(tenant_user_account { metadata { id: "tua-1" } } error { message: "m" })",
                     R"(tenant_user_account { metadata { id: "tua-1" } } error { message: "m" })"},
        SanitizeCase{"ListRequestFilter", "ListTenantUserAccountsRequest",
                     R"(parent_id: "tenant-1" filter: "name = 'ann'")",
                     R"(parent_id: "tenant-1" filter: "**HIDDEN**")"},
        SanitizeCase{"ListWithAttributesRequestFilter",
                     "ListTenantUserAccountsWithAttributesRequest", R"(page_token: "p")",
                     R"(page_token: "p" filter: "**HIDDEN**")"},
        SanitizeCase{"ListResponse", "ListTenantUserAccountsResponse",
                     R"(items { spec { visible_attributes { attribute: "a" attribute: "b" } } }
                        items { metadata { id: "tua-2" } } next_page_token: "n")",
                     R"(items { spec { visible_attributes { attribute: "**HIDDEN**" } } }
                        items { metadata { id: "tua-2" } } next_page_token: "n")"},
        SanitizeCase{"ListWithAttributesResponse", "ListTenantUserAccountsWithAttributesResponse",
                     R"(items { attributes { sub: "s" } } items { error { message: "m" } })",
                     Hidden("items { attributes { ", R"(} } items { error { message: "m" } })")}));

INSTANTIATE_TEST_SUITE_P(
    TokenExchange, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{"KnownKindMaskedUnknownKindAndEmptyHidden", "ExchangeTokenRequest",
                     R"(grant_type: "urn:ietf:params:oauth:grant-type:token-exchange"
                        requested_token_type: "urn:ietf:params:oauth:token-type:access_token"
                        subject_token: "v1.keyid.signature"
                        subject_token_type: "urn:ietf:params:oauth:token-type:jwt"
                        scopes: "s" audience: "aud" actor_token: ""
                        actor_token_type: "urn:ietf:params:oauth:token-type:access_token"
                        resource: "r")",
                     R"(grant_type: "urn:ietf:params:oauth:grant-type:token-exchange"
                        requested_token_type: "urn:ietf:params:oauth:token-type:access_token"
                        subject_token: "v1.keyid.**"
                        subject_token_type: "urn:ietf:params:oauth:token-type:jwt"
                        scopes: "s" audience: "aud" actor_token: "**HIDDEN**"
                        actor_token_type: "urn:ietf:params:oauth:token-type:access_token"
                        resource: "r")"},
        SanitizeCase{"UnknownKindHidden", "ExchangeTokenRequest",
                     R"(subject_token: "plain-secret-of-no-kind" actor_token: "qt1body.sig")",
                     R"(subject_token: "**HIDDEN**" actor_token: "qt1body.**")"},
        SanitizeCase{"ResponseAccessToken", "CreateTokenResponse",
                     R"(access_token: "v1.keyid.signature" issued_token_type: "urn:x"
                        token_type: "Bearer" expires_in: 3600 scopes: "s")",
                     R"(access_token: "v1.keyid.**" issued_token_type: "urn:x"
                        token_type: "Bearer" expires_in: 3600 scopes: "s")"},
        SanitizeCase{"ResponseWithoutToken", "CreateTokenResponse", R"(expires_in: 60)",
                     R"(access_token: "**HIDDEN**" expires_in: 60)"}));

INSTANTIATE_TEST_SUITE_P(
    Unmarked, IamV1SanitizeTable,
    ::testing::Values(
        SanitizeCase{
            "ServiceAccount", "ServiceAccount",
            R"(metadata { id: "sa-1" } spec { description: "d" } status { active: true })",
            R"(metadata { id: "sa-1" } spec { description: "d" } status { active: true })"},
        SanitizeCase{"RevokeSession", "RevokeSessionRequest", R"(service_account_id: "sa-1")",
                     R"(service_account_id: "sa-1")"}));

TEST(IamV1Sanitizers, LogShowsTheSanitisedCopyOnly) {
  std::unique_ptr<pb::Message> request = Parse(
      "ExchangeTokenRequest", R"(subject_token: "v1.keyid.signature" actor_token: "actor-secret"
                                 grant_type: "urn:ietf:params:oauth:grant-type:token-exchange")");
  ASSERT_NE(request, nullptr);
  const std::string before = request->SerializeAsString();

  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  const quorix::log::Logger logger(handler);
  logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(request.get())}});
  logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(request.get())}});

  const std::vector<std::string> lines = handler->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr("v1.keyid.**"));
  EXPECT_THAT(lines[0], HasSubstr("**HIDDEN**"));
  EXPECT_THAT(lines[0], HasSubstr("token-exchange"));
  EXPECT_THAT(lines[0], Not(HasSubstr("signature")));
  EXPECT_THAT(lines[0], Not(HasSubstr("actor-secret")));
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(request->SerializeAsString(), before);
}

TEST(IamV1Sanitizers, MessagesWithNothingToHideLogAsTheyAre) {
  std::unique_ptr<pb::Message> account =
      Parse("ServiceAccount", R"(metadata { id: "serviceaccount-1" } spec { description: "ci" })");
  ASSERT_NE(account, nullptr);
  EXPECT_FALSE(vosdk::proto::HasSanitizer(*account->GetDescriptor()));
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("grpc request",
                                     {{"data", vosdk::proto::LogValue(account.get())}});
  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0], HasSubstr("serviceaccount-1"));
  EXPECT_THAT(handler->Lines()[0], Not(HasSubstr("HIDDEN")));
}

}  // namespace
