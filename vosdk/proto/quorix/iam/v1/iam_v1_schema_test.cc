// The quorix.iam.v1 schema as the generated descriptor pool holds it after start-up:
// its files, declarations, options and method table. Every expectation here is the
// published shape of the API; a mismatch means a .proto file of the package was
// written down wrongly.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "quorix/iam/v1/access_key_service.grpc.pb.h"
#include "quorix/iam/v1/access_permit_service.grpc.pb.h"
#include "quorix/iam/v1/auth_public_key_service.grpc.pb.h"
#include "quorix/iam/v1/federated_credentials_service.grpc.pb.h"
#include "quorix/iam/v1/federation_certificate_service.grpc.pb.h"
#include "quorix/iam/v1/federation_service.grpc.pb.h"
#include "quorix/iam/v1/group_membership_service.grpc.pb.h"
#include "quorix/iam/v1/group_service.grpc.pb.h"
#include "quorix/iam/v1/invitation_service.grpc.pb.h"
#include "quorix/iam/v1/profile_service.grpc.pb.h"
#include "quorix/iam/v1/project_service.grpc.pb.h"
#include "quorix/iam/v1/service_account_service.grpc.pb.h"
#include "quorix/iam/v1/session_management_service.grpc.pb.h"
#include "quorix/iam/v1/static_key_service.grpc.pb.h"
#include "quorix/iam/v1/tenant_service.grpc.pb.h"
#include "quorix/iam/v1/tenant_user_account_service.grpc.pb.h"
#include "quorix/iam/v1/tenant_user_account_with_attributes_service.grpc.pb.h"
#include "quorix/iam/v1/token_exchange_service.grpc.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace {

namespace pb = google::protobuf;
namespace v1 = quorix::iam::v1;

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr std::string_view kDir = "quorix/iam/v1/";
constexpr std::string_view kPackage = "quorix.iam.v1";

const pb::DescriptorPool& Pool() { return vosdk::proto::schema_testing::Pool(); }

// "AccessKey" -> "quorix.iam.v1.AccessKey"; names of other packages stay as given.
std::string Full(std::string_view name) {
  if (name == "Operation" || name == "GetByNameRequest") {
    return "quorix.common.v1." + std::string(name);
  }
  if (name.starts_with("quorix.") || name.starts_with("google.")) return std::string(name);
  return std::string(kPackage) + "." + std::string(name);
}

// Every file registered directly in quorix/iam/v1/ (not in its subdirectories).
std::vector<const pb::FileDescriptor*> PackageFiles() {
  std::vector<const pb::FileDescriptor*> files;
  for (const std::string& name : vosdk::proto::RegisteredFiles()) {
    if (!name.starts_with(kDir) || name.find('/', kDir.size()) != std::string::npos) continue;
    const pb::FileDescriptor* file = Pool().FindFileByName(name);
    EXPECT_NE(file, nullptr) << name;
    if (file) files.push_back(file);
  }
  return files;
}

vosdk::proto::Census CensusOf(const pb::FileDescriptor* file) {
  return vosdk::proto::CensusOfFiles({file->name()});
}

bool IsContentFree(const pb::FileDescriptor* file) {
  return file->message_type_count() == 0 && file->enum_type_count() == 0 &&
         file->service_count() == 0 && file->extension_count() == 0;
}

// Calls `visit` on every message of the package, nested ones included, map entries not.
void ForEachMessage(const std::function<void(const pb::Descriptor*)>& visit) {
  std::function<void(const pb::Descriptor*)> walk = [&](const pb::Descriptor* m) {
    if (m->options().map_entry()) return;
    visit(m);
    for (int i = 0; i < m->nested_type_count(); ++i) walk(m->nested_type(i));
  };
  for (const pb::FileDescriptor* file : PackageFiles()) {
    for (int i = 0; i < file->message_type_count(); ++i) walk(file->message_type(i));
  }
}

void ForEachField(const std::function<void(const pb::FieldDescriptor*)>& visit) {
  ForEachMessage([&](const pb::Descriptor* m) {
    for (int i = 0; i < m->field_count(); ++i) visit(m->field(i));
  });
}

// The package's fields for which `has` holds, by full name relative to the package.
std::vector<std::string> FieldsWhere(const std::function<bool(const pb::FieldDescriptor*)>& has) {
  std::vector<std::string> names;
  ForEachField([&](const pb::FieldDescriptor* f) {
    if (has(f)) names.push_back(f->full_name().substr(kPackage.size() + 1));
  });
  return names;
}

const pb::Descriptor* Message(std::string_view name) {
  const pb::Descriptor* m = Pool().FindMessageTypeByName(Full(name));
  EXPECT_NE(m, nullptr) << name;
  return m;
}

// "name=number" for each field in declaration order.
std::vector<std::string> FieldLayout(std::string_view message) {
  std::vector<std::string> out;
  const pb::Descriptor* m = Message(message);
  if (!m) return out;
  for (int i = 0; i < m->field_count(); ++i) {
    out.push_back(m->field(i)->name() + "=" + std::to_string(m->field(i)->number()));
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Files

TEST(IamV1SchemaFiles, PackageTotals) {
  const vosdk::proto::Census census = vosdk::proto::CensusOfDirectory("quorix/iam/v1");
  EXPECT_EQ(census.files, 93) << census;
  EXPECT_EQ(census.content_free_files, 56) << census;
  EXPECT_EQ(census.messages, 171) << census;
  EXPECT_EQ(census.map_entries, 0) << census;
  EXPECT_EQ(census.enums, 12) << census;
  EXPECT_EQ(census.services, 18) << census;
  EXPECT_EQ(census.methods, 90) << census;
  EXPECT_EQ(census.extensions, 0) << census;
  // The directory and the package are the same set of files.
  EXPECT_EQ(vosdk::proto::CensusOfPackage(kPackage), census);
  for (const pb::FileDescriptor* file : PackageFiles()) {
    EXPECT_EQ(file->package(), kPackage) << file->name();
    EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3) << file->name();
  }
}

struct FileRow {
  std::string_view file;
  int messages;
  int enums;
  std::string_view service;  // empty: the file declares none
  int methods;
};

// The 37 files that declare something.
constexpr FileRow kFilesWithContent[] = {
    {"access.proto", 4, 0, "", 0},
    {"access_key.proto", 3, 1, "", 0},
    {"access_key_service.proto", 13, 0, "AccessKeyService", 10},
    {"access_permit.proto", 3, 0, "", 0},
    {"access_permit_service.proto", 5, 0, "AccessPermitService", 4},
    {"auth_public_key.proto", 3, 1, "", 0},
    {"auth_public_key_service.proto", 9, 0, "AuthPublicKeyService", 8},
    {"container.proto", 3, 0, "", 0},
    {"federated_credentials.proto", 4, 0, "", 0},
    {"federated_credentials_service.proto", 7, 0, "FederatedCredentialsService", 6},
    {"federation.proto", 4, 1, "", 0},
    {"federation_certificate.proto", 3, 1, "", 0},
    {"federation_certificate_service.proto", 7, 0, "FederationCertificateService", 6},
    {"federation_service.proto", 8, 0, "FederationService", 8},
    {"group.proto", 3, 1, "", 0},
    {"group_membership.proto", 5, 1, "", 0},
    {"group_membership_service.proto", 8, 0, "GroupMembershipService", 7},
    {"group_service.proto", 7, 0, "GroupService", 6},
    {"invitation.proto", 3, 1, "", 0},
    {"invitation_service.proto", 7, 0, "InvitationService", 6},
    {"invitation_web_console_service.proto", 2, 0, "", 0},
    {"profile_service.proto", 6, 0, "ProfileService", 1},
    {"project_service.proto", 6, 0, "ProjectService", 5},
    {"service_account.proto", 4, 0, "", 0},
    {"service_account_service.proto", 7, 0, "ServiceAccountService", 6},
    {"session_management_service.proto", 2, 0, "SessionManagementService", 1},
    {"state.proto", 0, 1, "", 0},
    {"static_key.proto", 3, 1, "", 0},
    {"static_key_service.proto", 10, 0, "StaticKeyService", 7},
    {"suspension_state.proto", 0, 1, "", 0},
    {"tenant_service.proto", 3, 0, "TenantService", 2},
    {"tenant_user_account.proto", 7, 1, "", 0},
    {"tenant_user_account_service.proto", 5, 0, "TenantUserAccountService", 4},
    {"tenant_user_account_with_attributes_service.proto", 3, 0,
     "TenantUserAccountWithAttributesService", 2},
    {"token_exchange_service.proto", 0, 0, "TokenExchangeService", 1},
    {"token_service.proto", 2, 0, "", 0},
    {"user_account.proto", 2, 1, "", 0},
};

TEST(IamV1SchemaFiles, EachFileWithContentDeclaresWhatItShould) {
  std::set<std::string> expected;
  for (const FileRow& row : kFilesWithContent) {
    const std::string name = std::string(kDir) + std::string(row.file);
    expected.insert(name);
    SCOPED_TRACE(name);
    const pb::FileDescriptor* file = Pool().FindFileByName(name);
    ASSERT_NE(file, nullptr);
    const vosdk::proto::Census census = CensusOf(file);
    EXPECT_EQ(census.messages, row.messages) << census;
    EXPECT_EQ(census.enums, row.enums) << census;
    EXPECT_EQ(census.methods, row.methods) << census;
    if (row.service.empty()) {
      EXPECT_EQ(file->service_count(), 0);
    } else {
      ASSERT_EQ(file->service_count(), 1);
      EXPECT_EQ(file->service(0)->name(), row.service);
    }
  }
  std::set<std::string> actual;
  for (const pb::FileDescriptor* file : PackageFiles()) {
    if (!IsContentFree(file)) actual.insert(file->name());
  }
  EXPECT_EQ(actual, expected);
}

constexpr std::string_view kContentFreeFiles[] = {
    "access_binding.proto",
    "access_binding_service.proto",
    "access_permit_web_console_service.proto",
    "access_request.proto",
    "access_request_allowance.proto",
    "access_request_allowance_service.proto",
    "access_request_service.proto",
    "access_request_template.proto",
    "access_request_template_service.proto",
    "access_restriction.proto",
    "access_restriction_service.proto",
    "access_service.proto",
    "agreement.proto",
    "agreement_service.proto",
    "ai_vellux_service.proto",
    "ai_tenant.proto",
    "ai_tenant_service.proto",
    "audit_service.proto",
    "business_product.proto",
    "compute_service.proto",
    "contact.proto",
    "contact_confirmation_notifier_service.proto",
    "contact_confirmation_service.proto",
    "contact_link.proto",
    "contact_link_service.proto",
    "contact_service.proto",
    "container_hierarchy_service.proto",
    "container_provisioning.proto",
    "container_service.proto",
    "delegation_token.proto",
    "feature_service.proto",
    "group_mapping.proto",
    "group_mapping_service.proto",
    "group_projection.proto",
    "group_projection_service.proto",
    "impersonation_account_service.proto",
    "intent.proto",
    "intent_service.proto",
    "invitation_notifier_service.proto",
    "metadata_service.proto",
    "oidc_client.proto",
    "oidc_client_service.proto",
    "public_key.proto",
    "public_key_service.proto",
    "resource.proto",
    "resource_service.proto",
    "service_application.proto",
    "service_application_service.proto",
    "vellux_project_service.proto",
    "tenant_web_console_service.proto",
    "token.proto",
    "kolvar_tenant.proto",
    "kolvar_tenant_service.proto",
    "user_account_service.proto",
    "user_data.proto",
    "user_data_service.proto",
};

TEST(IamV1SchemaFiles, ContentFreeFilesAreRegisteredByNameAndHoldNothing) {
  std::set<std::string> expected;
  for (std::string_view base : kContentFreeFiles) {
    const std::string name = std::string(kDir) + std::string(base);
    expected.insert(name);
    SCOPED_TRACE(name);
    const pb::FileDescriptor* file = Pool().FindFileByName(name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), kPackage);
    EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_TRUE(IsContentFree(file));
    vosdk::proto::schema_testing::ExpectSchemaFileOptions(*file);
  }
  EXPECT_EQ(expected.size(), 56u);
  std::set<std::string> actual;
  for (const pb::FileDescriptor* file : PackageFiles()) {
    if (IsContentFree(file)) actual.insert(file->name());
  }
  EXPECT_EQ(actual, expected);
}

TEST(IamV1SchemaFiles, ContentFreeFileIsNoPlaceForDeclarations) {
  const pb::FileDescriptor* file = Pool().FindFileByName("quorix/iam/v1/access_binding.proto");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->message_type_count(), 0);
  // Nothing of the package lives there, and no file of the schema imports it.
  EXPECT_EQ(Pool().FindFileContainingSymbol("quorix.iam.v1.AccessBinding"), nullptr);
  for (const pb::FileDescriptor* f : PackageFiles()) {
    for (int i = 0; i < f->dependency_count(); ++i) {
      EXPECT_FALSE(IsContentFree(f->dependency(i)))
          << f->name() << " imports " << f->dependency(i)->name();
    }
  }
}

struct ImportRow {
  std::string_view file;
  std::vector<std::string_view> imports;
};

constexpr std::string_view kValidate = "buf/validate/validate.proto";
constexpr std::string_view kTimestamp = "google/protobuf/timestamp.proto";
constexpr std::string_view kDuration = "google/protobuf/duration.proto";
constexpr std::string_view kAnnotations = "quorix/annotations.proto";
constexpr std::string_view kMetadata = "quorix/common/v1/metadata.proto";
constexpr std::string_view kOperation = "quorix/common/v1/operation.proto";

TEST(IamV1SchemaFiles, ImportsInOrder) {
  const std::vector<ImportRow> rows = {
      {"access.proto", {}},
      {"access_key.proto",
       {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/iam/v1/access.proto"}},
      {"access_key_service.proto",
       {kAnnotations, kMetadata, kOperation, "quorix/iam/v1/access.proto",
        "quorix/iam/v1/access_key.proto"}},
      {"access_permit.proto", {kAnnotations, kMetadata}},
      {"access_permit_service.proto",
       {kAnnotations, kMetadata, kOperation, "quorix/iam/v1/access_permit.proto"}},
      {"auth_public_key.proto",
       {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/iam/v1/access.proto"}},
      {"auth_public_key_service.proto",
       {kAnnotations, kMetadata, kOperation, "quorix/iam/v1/access.proto",
        "quorix/iam/v1/auth_public_key.proto"}},
      {"container.proto",
       {kValidate, kAnnotations, kMetadata, "quorix/iam/v1/state.proto",
        "quorix/iam/v1/suspension_state.proto"}},
      {"federated_credentials.proto", {kValidate, kAnnotations, kMetadata}},
      {"federated_credentials_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation,
        "quorix/iam/v1/federated_credentials.proto"}},
      {"federation.proto", {kValidate, kAnnotations, kMetadata}},
      {"federation_certificate.proto", {kValidate, kTimestamp, kAnnotations, kMetadata}},
      {"federation_certificate_service.proto",
       {kAnnotations, kMetadata, kOperation, "quorix/iam/v1/federation_certificate.proto"}},
      {"federation_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation, "quorix/iam/v1/federation.proto"}},
      {"group.proto", {kValidate, kAnnotations, kMetadata}},
      {"group_membership.proto",
       {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/iam/v1/service_account.proto",
        "quorix/iam/v1/tenant_user_account.proto"}},
      {"group_membership_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation, "quorix/iam/v1/group.proto",
        "quorix/iam/v1/group_membership.proto"}},
      {"group_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation, "quorix/iam/v1/group.proto"}},
      {"invitation.proto", {kValidate, kTimestamp, kAnnotations, kMetadata}},
      {"invitation_service.proto",
       {kValidate, kDuration, kAnnotations, kMetadata, kOperation,
        "quorix/iam/v1/invitation.proto"}},
      {"invitation_web_console_service.proto",
       {kDuration, kAnnotations, kMetadata, "quorix/iam/v1/invitation.proto"}},
      {"profile_service.proto",
       {kAnnotations, "quorix/iam/v1/service_account.proto",
        "quorix/iam/v1/tenant_user_account.proto", "quorix/iam/v1/user_account.proto"}},
      {"project_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation, "quorix/iam/v1/container.proto"}},
      {"service_account.proto", {kValidate, kAnnotations, kMetadata}},
      {"service_account_service.proto",
       {kValidate, kAnnotations, kMetadata, kOperation, "quorix/iam/v1/service_account.proto"}},
      {"session_management_service.proto", {kAnnotations}},
      {"state.proto", {}},
      {"static_key.proto",
       {kValidate, kTimestamp, kAnnotations, kMetadata, "quorix/iam/v1/access.proto"}},
      {"static_key_service.proto",
       {kAnnotations, kMetadata, kOperation, "quorix/iam/v1/static_key.proto"}},
      {"suspension_state.proto", {}},
      {"tenant_service.proto", {kAnnotations, "quorix/iam/v1/container.proto"}},
      {"tenant_user_account.proto",
       {kValidate, kAnnotations, kMetadata, "quorix/iam/v1/user_account.proto"}},
      {"tenant_user_account_service.proto",
       {kAnnotations, kOperation, "quorix/iam/v1/tenant_user_account.proto"}},
      {"tenant_user_account_with_attributes_service.proto",
       {kAnnotations, "quorix/iam/v1/tenant_user_account.proto"}},
      {"token_exchange_service.proto", {kAnnotations, "quorix/iam/v1/token_service.proto"}},
      {"token_service.proto", {kAnnotations}},
      {"user_account.proto", {kAnnotations}},
  };
  EXPECT_EQ(rows.size(), std::size(kFilesWithContent));
  for (const ImportRow& row : rows) {
    const std::string name = std::string(kDir) + std::string(row.file);
    SCOPED_TRACE(name);
    const pb::FileDescriptor* file = Pool().FindFileByName(name);
    ASSERT_NE(file, nullptr);
    std::vector<std::string_view> imports;
    for (int i = 0; i < file->dependency_count(); ++i) {
      imports.push_back(file->dependency(i)->name());
    }
    EXPECT_THAT(imports, ElementsAreArray(row.imports));
    EXPECT_EQ(file->public_dependency_count(), 0);
    EXPECT_EQ(file->weak_dependency_count(), 0);
  }
}

// Every message of a file, nested ones after their parent, in declaration order (the
// order of their descriptor indices).
std::vector<std::string> MessagesOf(const pb::FileDescriptor* file) {
  std::vector<std::string> out;
  std::function<void(const pb::Descriptor*)> walk = [&](const pb::Descriptor* m) {
    if (m->options().map_entry()) return;
    out.push_back(m->full_name().substr(kPackage.size() + 1));
    for (int i = 0; i < m->nested_type_count(); ++i) walk(m->nested_type(i));
  };
  for (int i = 0; i < file->message_type_count(); ++i) walk(file->message_type(i));
  return out;
}

TEST(IamV1SchemaFiles, MessagesInDeclarationOrder) {
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> rows = {
      {"access.proto",
       {"Account", "Account.UserAccount", "Account.ServiceAccount", "Account.AnonymousAccount"}},
      {"access_key.proto", {"AccessKey", "AccessKeySpec", "AccessKeyStatus"}},
      {"access_key_service.proto",
       {"CreateAccessKeyRequest", "KeyIdentity", "GetAccessKeySecretOnceRequest",
        "GetAccessKeyByIdRequest", "GetAccessKeyByAwsIdRequest", "ListAccessKeysRequest",
        "ListAccessKeysByAccountRequest", "UpdateAccessKeyRequest", "ActivateAccessKeyRequest",
        "DeactivateAccessKeyRequest", "DeleteAccessKeyRequest", "GetAccessKeySecretOnceResponse",
        "ListAccessKeysResponse"}},
      {"access_permit.proto", {"AccessPermit", "AccessPermitSpec", "AccessPermitStatus"}},
      {"access_permit_service.proto",
       {"CreateAccessPermitRequest", "ListAccessPermitRequest", "DeleteAccessPermitRequest",
        "GetAccessPermitRequest", "ListAccessPermitResponse"}},
      {"auth_public_key.proto", {"AuthPublicKey", "AuthPublicKeySpec", "AuthPublicKeyStatus"}},
      {"auth_public_key_service.proto",
       {"CreateAuthPublicKeyRequest", "GetAuthPublicKeyRequest", "ListAuthPublicKeyRequest",
        "ListAuthPublicKeyByAccountRequest", "UpdateAuthPublicKeyRequest",
        "ActivateAuthPublicKeyRequest", "DeactivateAuthPublicKeyRequest",
        "DeleteAuthPublicKeyRequest", "ListAuthPublicKeyResponse"}},
      {"container.proto", {"Container", "ContainerSpec", "ContainerStatus"}},
      {"federated_credentials.proto",
       {"FederatedCredentials", "FederatedCredentialsSpec", "OidcCredentialsProvider",
        "FederatedCredentialsStatus"}},
      {"federated_credentials_service.proto",
       {"GetFederatedCredentialsRequest", "GetByNameFederatedCredentialsRequest",
        "CreateFederatedCredentialsRequest", "UpdateFederatedCredentialsRequest",
        "ListFederatedCredentialsRequest", "ListFederatedCredentialsResponse",
        "DeleteFederatedCredentialsRequest"}},
      {"federation.proto", {"Federation", "FederationSpec", "SamlSettings", "FederationStatus"}},
      {"federation_certificate.proto",
       {"FederationCertificate", "FederationCertificateSpec", "FederationCertificateStatus"}},
      {"federation_certificate_service.proto",
       {"CreateFederationCertificateRequest", "GetFederationCertificateRequest",
        "ListFederationCertificateByFederationRequest", "UpdateFederationCertificateRequest",
        "UpdateBulkFederationCertificateRequest", "DeleteFederationCertificateRequest",
        "ListFederationCertificateResponse"}},
      {"federation_service.proto",
       {"CreateFederationRequest", "GetFederationRequest", "ListFederationsRequest",
        "ListFederationsResponse", "UpdateFederationRequest", "ActivateFederationRequest",
        "DeactivateFederationRequest", "DeleteFederationRequest"}},
      {"group.proto", {"Group", "GroupSpec", "GroupStatus"}},
      {"group_membership.proto",
       {"GroupMembership", "GroupMembershipSpec", "GroupMembershipStatus", "GroupMemberKind",
        "GroupMembershipWithAttributes"}},
      {"group_membership_service.proto",
       {"CreateGroupMembershipRequest", "DeleteGroupMembershipRequest", "GetGroupMembershipRequest",
        "ListGroupMembershipsRequest", "ListMemberOfRequest", "ListGroupMembershipsResponse",
        "ListGroupMembershipsWithAttributesResponse", "ListMemberOfResponse"}},
      {"group_service.proto",
       {"CreateGroupRequest", "GetGroupRequest", "GetGroupByNameRequest", "ListGroupsRequest",
        "ListGroupsResponse", "DeleteGroupRequest", "UpdateGroupRequest"}},
      {"invitation.proto", {"Invitation", "InvitationSpec", "InvitationStatus"}},
      {"invitation_service.proto",
       {"CreateInvitationRequest", "GetInvitationRequest", "ListInvitationsRequest",
        "ListInvitationsResponse", "DeleteInvitationRequest", "UpdateInvitationRequest",
        "ResendInvitationRequest"}},
      {"invitation_web_console_service.proto",
       {"CreateInvitationToGroupsRequest", "AcceptInvitationRequest"}},
      {"profile_service.proto",
       {"GetProfileRequest", "GetProfileResponse", "UserProfile", "UserTenantInfo",
        "ServiceAccountProfile", "AnonymousAccount"}},
      {"project_service.proto",
       {"CreateProjectRequest", "GetProjectRequest", "GetProjectByNameRequest",
        "ListProjectsRequest", "UpdateProjectRequest", "ListProjectsResponse"}},
      {"service_account.proto",
       {"ServiceAccount", "ServiceAccountSpec", "ServiceAccountStatus",
        "ServiceAccountAttributes"}},
      {"service_account_service.proto",
       {"CreateServiceAccountRequest", "GetServiceAccountRequest", "GetServiceAccountByNameRequest",
        "ListServiceAccountRequest", "UpdateServiceAccountRequest", "DeleteServiceAccountRequest",
        "ListServiceAccountResponse"}},
      {"session_management_service.proto", {"RevokeSessionRequest", "RevokeSessionResponse"}},
      {"static_key.proto", {"StaticKey", "StaticKeySpec", "StaticKeyStatus"}},
      {"static_key_service.proto",
       {"GetStaticKeyRequest", "GetStaticKeyByNameRequest", "DeleteStaticKeyRequest",
        "ListStaticKeysRequest", "ListStaticKeysResponse", "IssueStaticKeyRequest",
        "IssueStaticKeyResponse", "FindStaticKeyRequest", "FindStaticKeyResponse",
        "RevokeStaticKeyRequest"}},
      {"tenant_service.proto", {"GetTenantRequest", "ListTenantsRequest", "ListTenantsResponse"}},
      {"tenant_user_account.proto",
       {"TenantUserAccount", "TenantUserAccountWithAttributes", "UserAttributes", "Error",
        "TenantUserAccountSpec", "TenantUserAccountSpec.VisibleAttributes",
        "TenantUserAccountStatus"}},
      {"tenant_user_account_service.proto",
       {"GetTenantUserAccountRequest", "ListTenantUserAccountsRequest",
        "ListTenantUserAccountsResponse", "BlockTenantUserAccountRequest",
        "UnblockTenantUserAccountRequest"}},
      {"tenant_user_account_with_attributes_service.proto",
       {"GetTenantUserAccountWithAttributesRequest", "ListTenantUserAccountsWithAttributesRequest",
        "ListTenantUserAccountsWithAttributesResponse"}},
      {"token_service.proto", {"ExchangeTokenRequest", "CreateTokenResponse"}},
      {"user_account.proto", {"UserAccountExternalId", "UserAccountStatus"}},
  };
  size_t total = 0;
  for (const auto& [base, messages] : rows) {
    const std::string name = std::string(kDir) + std::string(base);
    const pb::FileDescriptor* file = Pool().FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_THAT(MessagesOf(file), ElementsAreArray(messages)) << name;
    total += messages.size();
  }
  EXPECT_EQ(total, 171u);
}

TEST(IamV1SchemaFiles, DeclarationsResolveByNameToTheirFiles) {
  const std::vector<std::pair<std::string_view, std::string_view>> symbols = {
      {"Account", "access.proto"},
      {"Account.UserAccount", "access.proto"},
      {"Account.AnonymousAccount", "access.proto"},
      {"AnonymousAccount", "profile_service.proto"},
      {"AccessKeyStatus.State", "access_key.proto"},
      {"AccessKeyStatus.DELETED", "access_key.proto"},  // values are siblings of their enum
      {"KeyIdentity", "access_key_service.proto"},
      {"AccessKeyService", "access_key_service.proto"},
      {"AccessKeyService.GetSecretOnce", "access_key_service.proto"},
      {"State", "state.proto"},
      {"CREATING", "state.proto"},
      {"SuspensionState", "suspension_state.proto"},
      {"Error", "tenant_user_account.proto"},
      {"TenantUserAccountSpec.VisibleAttributes", "tenant_user_account.proto"},
      {"ExchangeTokenRequest", "token_service.proto"},
      {"TokenExchangeService", "token_exchange_service.proto"},
      {"CreateInvitationToGroupsRequest", "invitation_web_console_service.proto"},
  };
  for (const auto& [symbol, file] : symbols) {
    const pb::FileDescriptor* found = Pool().FindFileContainingSymbol(Full(symbol));
    ASSERT_NE(found, nullptr) << symbol;
    EXPECT_EQ(found->name(), std::string(kDir) + std::string(file)) << symbol;
  }
  // The top-level AnonymousAccount of the profile and the nested one of Account differ.
  EXPECT_NE(Message("AnonymousAccount"), Message("Account.AnonymousAccount"));
}

// ---------------------------------------------------------------------------------------
// Services and methods

// One method as the schema declares it and as the generated stub calls it.
struct MethodRow {
  std::string path;
  std::string request;
  std::string response;
  std::string stub_request;   // the request type of the generated stub's method
  std::string stub_response;  // and its response type
};

template <typename Service, typename Request, typename Response>
MethodRow Row(std::string path, std::string_view request, std::string_view response,
              grpc::Status (Service::Stub::*)(grpc::ClientContext*, const Request&, Response*)) {
  return {std::move(path), Full(request), Full(response), Request::descriptor()->full_name(),
          Response::descriptor()->full_name()};
}

#define QX_ROW(service, method, request, response)                            \
  Row<v1::service>("/quorix.iam.v1." #service "/" #method, request, response, \
                   &v1::service::Stub::method)

// The 90 methods, services in name order and methods in schema order.
std::vector<MethodRow> Methods() {
  return {
      QX_ROW(AccessKeyService, Create, "CreateAccessKeyRequest", "Operation"),
      QX_ROW(AccessKeyService, List, "ListAccessKeysRequest", "ListAccessKeysResponse"),
      QX_ROW(AccessKeyService, ListByAccount, "ListAccessKeysByAccountRequest",
             "ListAccessKeysResponse"),
      QX_ROW(AccessKeyService, Update, "UpdateAccessKeyRequest", "Operation"),
      QX_ROW(AccessKeyService, GetById, "GetAccessKeyByIdRequest", "AccessKey"),
      QX_ROW(AccessKeyService, GetByAwsId, "GetAccessKeyByAwsIdRequest", "AccessKey"),
      QX_ROW(AccessKeyService, GetSecretOnce, "GetAccessKeySecretOnceRequest",
             "GetAccessKeySecretOnceResponse"),
      QX_ROW(AccessKeyService, Activate, "ActivateAccessKeyRequest", "Operation"),
      QX_ROW(AccessKeyService, Deactivate, "DeactivateAccessKeyRequest", "Operation"),
      QX_ROW(AccessKeyService, Delete, "DeleteAccessKeyRequest", "Operation"),

      QX_ROW(AccessPermitService, Create, "CreateAccessPermitRequest", "Operation"),
      QX_ROW(AccessPermitService, List, "ListAccessPermitRequest", "ListAccessPermitResponse"),
      QX_ROW(AccessPermitService, Delete, "DeleteAccessPermitRequest", "Operation"),
      QX_ROW(AccessPermitService, Get, "GetAccessPermitRequest", "AccessPermit"),

      QX_ROW(AuthPublicKeyService, Create, "CreateAuthPublicKeyRequest", "Operation"),
      QX_ROW(AuthPublicKeyService, Get, "GetAuthPublicKeyRequest", "AuthPublicKey"),
      QX_ROW(AuthPublicKeyService, List, "ListAuthPublicKeyRequest", "ListAuthPublicKeyResponse"),
      QX_ROW(AuthPublicKeyService, ListByAccount, "ListAuthPublicKeyByAccountRequest",
             "ListAuthPublicKeyResponse"),
      QX_ROW(AuthPublicKeyService, Update, "UpdateAuthPublicKeyRequest", "Operation"),
      QX_ROW(AuthPublicKeyService, Activate, "ActivateAuthPublicKeyRequest", "Operation"),
      QX_ROW(AuthPublicKeyService, Deactivate, "DeactivateAuthPublicKeyRequest", "Operation"),
      QX_ROW(AuthPublicKeyService, Delete, "DeleteAuthPublicKeyRequest", "Operation"),

      QX_ROW(FederatedCredentialsService, Get, "GetFederatedCredentialsRequest",
             "FederatedCredentials"),
      QX_ROW(FederatedCredentialsService, GetByName, "GetByNameFederatedCredentialsRequest",
             "FederatedCredentials"),
      QX_ROW(FederatedCredentialsService, List, "ListFederatedCredentialsRequest",
             "ListFederatedCredentialsResponse"),
      QX_ROW(FederatedCredentialsService, Create, "CreateFederatedCredentialsRequest", "Operation"),
      QX_ROW(FederatedCredentialsService, Update, "UpdateFederatedCredentialsRequest", "Operation"),
      QX_ROW(FederatedCredentialsService, Delete, "DeleteFederatedCredentialsRequest", "Operation"),

      QX_ROW(FederationCertificateService, Create, "CreateFederationCertificateRequest",
             "Operation"),
      QX_ROW(FederationCertificateService, Get, "GetFederationCertificateRequest",
             "FederationCertificate"),
      QX_ROW(FederationCertificateService, ListByFederation,
             "ListFederationCertificateByFederationRequest", "ListFederationCertificateResponse"),
      QX_ROW(FederationCertificateService, Update, "UpdateFederationCertificateRequest",
             "Operation"),
      QX_ROW(FederationCertificateService, UpdateBulk, "UpdateBulkFederationCertificateRequest",
             "Operation"),
      QX_ROW(FederationCertificateService, Delete, "DeleteFederationCertificateRequest",
             "Operation"),

      QX_ROW(FederationService, Create, "CreateFederationRequest", "Operation"),
      QX_ROW(FederationService, Get, "GetFederationRequest", "Federation"),
      QX_ROW(FederationService, GetByName, "GetByNameRequest", "Federation"),
      QX_ROW(FederationService, List, "ListFederationsRequest", "ListFederationsResponse"),
      QX_ROW(FederationService, Update, "UpdateFederationRequest", "Operation"),
      QX_ROW(FederationService, Activate, "ActivateFederationRequest", "Operation"),
      QX_ROW(FederationService, Deactivate, "DeactivateFederationRequest", "Operation"),
      QX_ROW(FederationService, Delete, "DeleteFederationRequest", "Operation"),

      QX_ROW(GroupMembershipService, Create, "CreateGroupMembershipRequest", "Operation"),
      QX_ROW(GroupMembershipService, Get, "GetGroupMembershipRequest", "GroupMembership"),
      QX_ROW(GroupMembershipService, GetWithAttributes, "GetGroupMembershipRequest",
             "GroupMembershipWithAttributes"),
      QX_ROW(GroupMembershipService, Delete, "DeleteGroupMembershipRequest", "Operation"),
      QX_ROW(GroupMembershipService, ListMembers, "ListGroupMembershipsRequest",
             "ListGroupMembershipsResponse"),
      QX_ROW(GroupMembershipService, ListMembersWithAttributes, "ListGroupMembershipsRequest",
             "ListGroupMembershipsWithAttributesResponse"),
      QX_ROW(GroupMembershipService, ListMemberOf, "ListMemberOfRequest", "ListMemberOfResponse"),

      QX_ROW(GroupService, Create, "CreateGroupRequest", "Operation"),
      QX_ROW(GroupService, Get, "GetGroupRequest", "Group"),
      QX_ROW(GroupService, GetByName, "GetGroupByNameRequest", "Group"),
      QX_ROW(GroupService, List, "ListGroupsRequest", "ListGroupsResponse"),
      QX_ROW(GroupService, Delete, "DeleteGroupRequest", "Operation"),
      QX_ROW(GroupService, Update, "UpdateGroupRequest", "Operation"),

      QX_ROW(InvitationService, Create, "CreateInvitationRequest", "Operation"),
      QX_ROW(InvitationService, Get, "GetInvitationRequest", "Invitation"),
      QX_ROW(InvitationService, List, "ListInvitationsRequest", "ListInvitationsResponse"),
      QX_ROW(InvitationService, Delete, "DeleteInvitationRequest", "Operation"),
      QX_ROW(InvitationService, Update, "UpdateInvitationRequest", "Operation"),
      QX_ROW(InvitationService, Resend, "ResendInvitationRequest", "Operation"),

      QX_ROW(ProfileService, Get, "GetProfileRequest", "GetProfileResponse"),

      QX_ROW(ProjectService, Create, "CreateProjectRequest", "Operation"),
      QX_ROW(ProjectService, Get, "GetProjectRequest", "Container"),
      QX_ROW(ProjectService, GetByName, "GetProjectByNameRequest", "Container"),
      QX_ROW(ProjectService, List, "ListProjectsRequest", "ListProjectsResponse"),
      QX_ROW(ProjectService, Update, "UpdateProjectRequest", "Operation"),

      QX_ROW(ServiceAccountService, Create, "CreateServiceAccountRequest", "Operation"),
      QX_ROW(ServiceAccountService, Get, "GetServiceAccountRequest", "ServiceAccount"),
      QX_ROW(ServiceAccountService, GetByName, "GetServiceAccountByNameRequest", "ServiceAccount"),
      QX_ROW(ServiceAccountService, List, "ListServiceAccountRequest",
             "ListServiceAccountResponse"),
      QX_ROW(ServiceAccountService, Update, "UpdateServiceAccountRequest", "Operation"),
      QX_ROW(ServiceAccountService, Delete, "DeleteServiceAccountRequest", "Operation"),

      QX_ROW(SessionManagementService, Revoke, "RevokeSessionRequest", "RevokeSessionResponse"),

      QX_ROW(StaticKeyService, Issue, "IssueStaticKeyRequest", "IssueStaticKeyResponse"),
      QX_ROW(StaticKeyService, List, "ListStaticKeysRequest", "ListStaticKeysResponse"),
      QX_ROW(StaticKeyService, Get, "GetStaticKeyRequest", "StaticKey"),
      QX_ROW(StaticKeyService, GetByName, "GetStaticKeyByNameRequest", "StaticKey"),
      QX_ROW(StaticKeyService, Delete, "DeleteStaticKeyRequest", "Operation"),
      QX_ROW(StaticKeyService, Find, "FindStaticKeyRequest", "FindStaticKeyResponse"),
      QX_ROW(StaticKeyService, Revoke, "RevokeStaticKeyRequest", "Operation"),

      QX_ROW(TenantService, Get, "GetTenantRequest", "Container"),
      QX_ROW(TenantService, List, "ListTenantsRequest", "ListTenantsResponse"),

      QX_ROW(TenantUserAccountService, Get, "GetTenantUserAccountRequest", "TenantUserAccount"),
      QX_ROW(TenantUserAccountService, List, "ListTenantUserAccountsRequest",
             "ListTenantUserAccountsResponse"),
      QX_ROW(TenantUserAccountService, Block, "BlockTenantUserAccountRequest", "Operation"),
      QX_ROW(TenantUserAccountService, Unblock, "UnblockTenantUserAccountRequest", "Operation"),

      QX_ROW(TenantUserAccountWithAttributesService, Get,
             "GetTenantUserAccountWithAttributesRequest", "TenantUserAccountWithAttributes"),
      QX_ROW(TenantUserAccountWithAttributesService, List,
             "ListTenantUserAccountsWithAttributesRequest",
             "ListTenantUserAccountsWithAttributesResponse"),

      QX_ROW(TokenExchangeService, Exchange, "ExchangeTokenRequest", "CreateTokenResponse"),
  };
}

#undef QX_ROW

TEST(IamV1SchemaServices, MethodTableInSchemaOrder) {
  const std::vector<MethodRow> rows = Methods();
  EXPECT_EQ(rows.size(), 90u);

  // The schema's methods, services by name, methods in declaration order.
  std::map<std::string, const pb::ServiceDescriptor*> services;
  for (const pb::FileDescriptor* file : PackageFiles()) {
    for (int i = 0; i < file->service_count(); ++i) {
      services[file->service(i)->full_name()] = file->service(i);
    }
  }
  std::vector<std::string> schema_paths;
  for (const auto& [name, service] : services) {
    for (int i = 0; i < service->method_count(); ++i) {
      schema_paths.push_back("/" + name + "/" + service->method(i)->name());
    }
  }
  std::vector<std::string> table_paths;
  for (const MethodRow& row : rows) table_paths.push_back(row.path);
  EXPECT_THAT(schema_paths, ElementsAreArray(table_paths));

  for (const MethodRow& row : rows) {
    SCOPED_TRACE(row.path);
    const size_t slash = row.path.rfind('/');
    const pb::MethodDescriptor* method =
        Pool().FindMethodByName(row.path.substr(1, slash - 1) + "." + row.path.substr(slash + 1));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->input_type()->full_name(), row.request);
    EXPECT_EQ(method->output_type()->full_name(), row.response);
    EXPECT_EQ(row.stub_request, row.request);
    EXPECT_EQ(row.stub_response, row.response);
    EXPECT_FALSE(method->client_streaming());
    EXPECT_FALSE(method->server_streaming());
  }
}

TEST(IamV1SchemaServices, EndpointLabelsAndDeprecations) {
  struct Deprecation {
    std::string_view effective_at, description, description_cli;
  };
  const std::map<std::string, Deprecation> deprecated = {
      {"AccessKeyService",
       {"2027-02-01",
        "Access keys v1 API is deprecated. Please use the v2 API instead. All existing keys "
        "remain accessible through the v2 API.",
        "Please use the 'iam v2 access-key' command instead. All existing keys remain "
        "accessible through the new command."}},
      {"ProjectService",
       {"2026-12-16",
        "Project service v1 API is deprecated. Please use the v2 API instead. All projects "
        "remain accessible through the v2 API.",
        "Please use the 'iam v2 project' command instead. All projects remain accessible "
        "through the new command."}},
      {"TenantService",
       {"2026-12-16",
        "Tenant service v1 API is deprecated. Please use the v2 API instead. All tenants "
        "remain accessible through the v2 API.",
        "Please use the 'iam v2 tenant' command instead. All tenants remain accessible "
        "through the new command."}},
  };
  int seen = 0;
  for (const pb::FileDescriptor* file : PackageFiles()) {
    for (int i = 0; i < file->service_count(); ++i) {
      const pb::ServiceDescriptor* service = file->service(i);
      SCOPED_TRACE(service->full_name());
      ++seen;
      const pb::ServiceOptions& options = service->options();
      EXPECT_EQ(options.GetExtension(quorix::api_service_name),
                service->name() == "TokenExchangeService" ? "tokens.iam" : "cpl.iam");
      EXPECT_FALSE(options.HasExtension(quorix::service_py_sdk));
      auto it = deprecated.find(service->name());
      if (it == deprecated.end()) {
        EXPECT_FALSE(options.has_deprecated());
        EXPECT_FALSE(options.HasExtension(quorix::service_deprecation_details));
        continue;
      }
      EXPECT_TRUE(options.deprecated());
      ASSERT_TRUE(options.HasExtension(quorix::service_deprecation_details));
      const quorix::DeprecationDetails& details =
          options.GetExtension(quorix::service_deprecation_details);
      EXPECT_EQ(details.effective_at(), it->second.effective_at);
      EXPECT_EQ(details.description(), it->second.description);
      EXPECT_EQ(details.description_cli(), it->second.description_cli);
    }
  }
  EXPECT_EQ(seen, 18);
}

TEST(IamV1SchemaServices, OnlyUpdateBulkCarriesAMethodOption) {
  for (const MethodRow& row : Methods()) {
    SCOPED_TRACE(row.path);
    const size_t slash = row.path.rfind('/');
    const pb::MethodDescriptor* method =
        Pool().FindMethodByName(row.path.substr(1, slash - 1) + "." + row.path.substr(slash + 1));
    ASSERT_NE(method, nullptr);
    const pb::MethodOptions& options = method->options();
    if (row.path == "/quorix.iam.v1.FederationCertificateService/UpdateBulk") {
      ASSERT_EQ(options.ExtensionSize(quorix::method_behavior), 1);
      EXPECT_EQ(options.GetExtension(quorix::method_behavior, 0), quorix::METHOD_UPDATER);
    } else {
      EXPECT_EQ(options.ByteSizeLong(), 0u) << options.ShortDebugString();
    }
  }
}

// ---------------------------------------------------------------------------------------
// Enums

struct EnumRow {
  std::string_view name;
  std::string_view file;
  std::vector<int> index_path;
  std::vector<std::pair<std::string_view, int>> values;
};

TEST(IamV1SchemaEnums, NamesNumbersOrderAndPlace) {
  const std::vector<EnumRow> rows = {
      {"AccessKeyStatus.State",
       "access_key",
       {2, 0},
       {{"STATE_UNSPECIFIED", 0},
        {"ACTIVE", 1},
        {"INACTIVE", 2},
        {"EXPIRED", 3},
        {"DELETING", 4},
        {"DELETED", 5}}},
      {"AuthPublicKeyStatus.State",
       "auth_public_key",
       {2, 0},
       {{"STATE_UNSPECIFIED", 0},
        {"ACTIVE", 1},
        {"INACTIVE", 2},
        {"EXPIRED", 3},
        {"DELETING", 4},
        {"DELETED", 5}}},
      {"FederationStatus.State",
       "federation",
       {3, 0},
       {{"UNSPECIFIED", 0}, {"ACTIVE", 1}, {"INACTIVE", 2}}},
      {"FederationCertificateStatus.State",
       "federation_certificate",
       {2, 0},
       {{"STATE_UNSPECIFIED", 0}, {"ACTIVE", 1}, {"EXPIRED", 2}}},
      {"GroupStatus.State", "group", {2, 0}, {{"UNSPECIFIED", 0}, {"ACTIVE", 1}}},
      {"GroupMemberKind.Kind",
       "group_membership",
       {3, 0},
       {{"KIND_UNSPECIFIED", 0},
        {"ORDINARY_TENANT_USER_ACCOUNT", 1},
        {"INVITED_TENANT_USER_ACCOUNT", 2},
        {"SERVICE_ACCOUNT", 3}}},
      {"InvitationStatus.State",
       "invitation",
       {2, 0},
       {{"UNSPECIFIED", 0},
        {"CREATING", 4},
        {"CREATED", 5},
        {"PENDING", 1},
        {"EXPIRED", 2},
        {"ACCEPTED", 3}}},
      {"State",
       "state",
       {0},
       {{"STATE_UNSPECIFIED", 0},
        {"ACTIVE", 1},
        {"SCHEDULING_FOR_DELETION", 2},
        {"SCHEDULED_FOR_DELETION", 3},
        {"SCHEDULING_FOR_DELETION_BY_PARENT", 4},
        {"SCHEDULED_FOR_DELETION_BY_PARENT", 5},
        {"UNDELETING", 6},
        {"PURGING", 7},
        {"PURGED", 8},
        {"CREATED", 9},
        {"ACTIVATING", 10},
        {"PARKING", 11},
        {"PARKED", 12},
        {"CREATING", 1001}}},
      {"StaticKeySpec.ClientService",
       "static_key",
       {1, 0},
       {{"CLIENT_SERVICE_UNSPECIFIED", 0},
        {"OBSERVABILITY", 1},
        {"CONTAINER_REGISTRY", 2},
        {"AI_VELLUX", 3},
        {"KOLVAR", 4},
        {"LINUX_IDENTITY", 5}}},
      {"SuspensionState",
       "suspension_state",
       {0},
       {{"SUSPENSION_STATE_UNSPECIFIED", 0},
        {"NONE", 1},
        {"SUSPENDING", 2},
        {"SUSPENDED", 3},
        {"RESUMING", 4}}},
      {"TenantUserAccountStatus.State",
       "tenant_user_account",
       {5, 0},
       {{"STATE_UNSPECIFIED", 0}, {"ACTIVE", 1}, {"INACTIVE", 2}, {"BLOCKED", 3}}},
      {"UserAccountStatus.State",
       "user_account",
       {1, 0},
       {{"STATE_UNSPECIFIED", 0}, {"ACTIVE", 1}, {"INACTIVE", 2}, {"DELETING", 3}}},
  };
  std::set<std::string> expected_names;
  for (const EnumRow& row : rows) {
    SCOPED_TRACE(row.name);
    expected_names.insert(Full(row.name));
    const pb::EnumDescriptor* e = Pool().FindEnumTypeByName(Full(row.name));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->file()->name(), std::string(kDir) + std::string(row.file) + ".proto");
    std::vector<int> path;
    if (e->containing_type()) {
      ASSERT_EQ(e->containing_type()->containing_type(), nullptr);
      path = {e->containing_type()->index(), e->index()};
    } else {
      path = {e->index()};
    }
    EXPECT_EQ(path, row.index_path);
    std::vector<std::pair<std::string_view, int>> values;
    for (int i = 0; i < e->value_count(); ++i) {
      values.emplace_back(e->value(i)->name(), e->value(i)->number());
      EXPECT_EQ(e->value(i)->options().ByteSizeLong(), 0u) << e->value(i)->name();
    }
    EXPECT_THAT(values, ElementsAreArray(row.values));
    EXPECT_EQ(e->options().ByteSizeLong(), 0u);
  }
  std::set<std::string> actual_names;
  for (const pb::FileDescriptor* file : PackageFiles()) {
    for (int i = 0; i < file->enum_type_count(); ++i) {
      actual_names.insert(file->enum_type(i)->full_name());
    }
  }
  ForEachMessage([&](const pb::Descriptor* m) {
    for (int i = 0; i < m->enum_type_count(); ++i)
      actual_names.insert(m->enum_type(i)->full_name());
  });
  EXPECT_EQ(actual_names, expected_names);
}

TEST(IamV1SchemaEnums, NumbersWithoutANameSurviveDecoding) {
  // proto3 enums are open: a number the enum does not name is kept as it came.
  EXPECT_EQ(v1::InvitationStatus_State_Name(v1::InvitationStatus_State_PENDING), "PENDING");
  EXPECT_EQ(v1::State_Name(v1::CREATING), "CREATING");
  EXPECT_EQ(v1::CREATING, 1001);
  EXPECT_EQ(v1::State_descriptor()->FindValueByNumber(13), nullptr);
  v1::ContainerStatus status;
  status.set_container_state(static_cast<v1::State>(13));
  v1::ContainerStatus decoded;
  ASSERT_TRUE(decoded.ParseFromString(status.SerializeAsString()));
  EXPECT_EQ(decoded.container_state(), 13);
}

// ---------------------------------------------------------------------------------------
// Fields and their options

TEST(IamV1SchemaFields, SensitiveFields) {
  const std::vector<std::string> expected = {
      "AccessKeyStatus.secret",
      "GetAccessKeySecretOnceResponse.secret",
      "InvitationSpec.email",
      "ListInvitationsRequest.filter",
      "AcceptInvitationRequest.code",
      "IssueStaticKeyResponse.token",
      "FindStaticKeyRequest.token",
      "RevokeStaticKeyRequest.token",
      "UserAccountExternalId.federation_user_account_id",
      "TenantUserAccountSpec.VisibleAttributes.attribute",
      "UserAttributes.sub",
      "UserAttributes.name",
      "UserAttributes.given_name",
      "UserAttributes.family_name",
      "UserAttributes.preferred_username",
      "UserAttributes.picture",
      "UserAttributes.email",
      "UserAttributes.zoneinfo",
      "UserAttributes.locale",
      "UserAttributes.phone_number",
      "ListTenantUserAccountsRequest.filter",
      "ListTenantUserAccountsWithAttributesRequest.filter",
  };
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().GetExtension(quorix::sensitive);
              }),
              UnorderedElementsAreArray(expected));
  // The option is either set to true or absent.
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().HasExtension(quorix::sensitive) &&
                       !f->options().GetExtension(quorix::sensitive);
              }),
              IsEmpty());
}

TEST(IamV1SchemaFields, CredentialsFieldsAreTheThreeTokens) {
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().HasExtension(quorix::credentials);
              }),
              UnorderedElementsAreArray({"ExchangeTokenRequest.subject_token",
                                         "ExchangeTokenRequest.actor_token",
                                         "CreateTokenResponse.access_token"}));
  EXPECT_TRUE(Message("ExchangeTokenRequest")
                  ->FindFieldByName("actor_token")
                  ->options()
                  .GetExtension(quorix::credentials));
}

TEST(IamV1SchemaFields, FieldBehaviors) {
  const std::map<std::string, std::vector<int>> expected = {
      {"AccessKey.status", {quorix::OUTPUT_ONLY}},
      {"AccessKeySpec.account", {quorix::IMMUTABLE}},
      {"AccessKeySpec.expires_at", {quorix::IMMUTABLE}},
      {"AccessPermit.status", {quorix::OUTPUT_ONLY}},
      {"AccessPermitSpec.resource_id", {quorix::IMMUTABLE}},
      {"AccessPermitSpec.role", {quorix::IMMUTABLE}},
      {"AuthPublicKey.status", {quorix::OUTPUT_ONLY}},
      {"AuthPublicKeySpec.account", {quorix::IMMUTABLE}},
      {"AuthPublicKeySpec.expires_at", {quorix::IMMUTABLE}},
      {"AuthPublicKeySpec.data", {quorix::IMMUTABLE}},
      {"Container.status", {quorix::OUTPUT_ONLY}},
      {"ContainerSpec.region", {quorix::NON_EMPTY_DEFAULT}},
      {"FederatedCredentials.status", {quorix::OUTPUT_ONLY}},
      {"Federation.status", {quorix::OUTPUT_ONLY}},
      {"FederationCertificate.status", {quorix::OUTPUT_ONLY}},
      {"FederationCertificateSpec.data", {quorix::IMMUTABLE}},
      {"Group.status", {quorix::OUTPUT_ONLY}},
      {"GroupMembership.status", {quorix::OUTPUT_ONLY}},
      {"GroupMembership.revoke_at", {quorix::OUTPUT_ONLY}},
      {"GroupMembershipSpec.member_id", {quorix::IMMUTABLE}},
      {"Invitation.status", {quorix::OUTPUT_ONLY}},
      {"ServiceAccount.status", {quorix::OUTPUT_ONLY}},
      {"StaticKey.status", {quorix::OUTPUT_ONLY}},
      {"StaticKeySpec.account", {quorix::IMMUTABLE}},
      {"TenantUserAccount.status", {quorix::OUTPUT_ONLY}},
  };
  std::map<std::string, std::vector<int>> actual;
  ForEachField([&](const pb::FieldDescriptor* f) {
    const int n = f->options().ExtensionSize(quorix::field_behavior);
    if (n == 0) return;
    std::vector<int>& values = actual[f->full_name().substr(kPackage.size() + 1)];
    for (int i = 0; i < n; ++i)
      values.push_back(f->options().GetExtension(quorix::field_behavior, i));
  });
  EXPECT_EQ(actual, expected);
}

TEST(IamV1SchemaFields, RequiredValidationRules) {
  const std::vector<std::string> expected = {
      "AccessKey.metadata",
      "AccessKey.spec",
      "AuthPublicKey.metadata",
      "AuthPublicKey.spec",
      "Container.metadata",
      "Container.spec",
      "GetProjectByNameRequest.parent_id",
      "GetProjectByNameRequest.name",
      "FederatedCredentials.metadata",
      "FederatedCredentials.spec",
      "FederatedCredentialsSpec.subject_id",
      "OidcCredentialsProvider.issuer_url",
      "GetFederatedCredentialsRequest.id",
      "GetByNameFederatedCredentialsRequest.parent_id",
      "GetByNameFederatedCredentialsRequest.name",
      "CreateFederatedCredentialsRequest.metadata",
      "CreateFederatedCredentialsRequest.spec",
      "ListFederatedCredentialsRequest.parent_id",
      "DeleteFederatedCredentialsRequest.id",
      "Federation.metadata",
      "Federation.spec",
      "GetFederationRequest.id",
      "ListFederationsRequest.parent_id",
      "ActivateFederationRequest.federation_id",
      "DeactivateFederationRequest.federation_id",
      "DeleteFederationRequest.id",
      "FederationCertificate.metadata",
      "FederationCertificate.spec",
      "Group.metadata",
      "Group.spec",
      "GetGroupRequest.id",
      "GetGroupByNameRequest.parent_id",
      "GetGroupByNameRequest.name",
      "ListGroupsRequest.parent_id",
      "DeleteGroupRequest.id",
      "GroupMembership.metadata",
      "GroupMembership.spec",
      "CreateGroupMembershipRequest.metadata",
      "DeleteGroupMembershipRequest.id",
      "GetGroupMembershipRequest.id",
      "ListGroupMembershipsRequest.parent_id",
      "ListMemberOfRequest.subject_id",
      "Invitation.metadata",
      "Invitation.spec",
      "GetInvitationRequest.id",
      "ListInvitationsRequest.parent_id",
      "DeleteInvitationRequest.id",
      "ResendInvitationRequest.id",
      "ServiceAccount.metadata",
      "ServiceAccount.spec",
      "GetServiceAccountByNameRequest.parent_id",
      "GetServiceAccountByNameRequest.name",
      "StaticKey.metadata",
      "StaticKey.spec",
      "StaticKeySpec.service",
      "TenantUserAccount.metadata",
      "TenantUserAccount.spec",
  };
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                const auto& rules = f->options().GetExtension(buf::validate::field);
                return rules.required();
              }),
              UnorderedElementsAreArray(expected));
  // A required rule is the whole of a field's rules, except for the e-mail attribute.
  for (const std::string& name : expected) {
    const size_t dot = name.rfind('.');
    const pb::FieldDescriptor* f =
        Message(name.substr(0, dot))->FindFieldByName(name.substr(dot + 1));
    EXPECT_EQ(f->options().GetExtension(buf::validate::field).ShortDebugString(), "required: true")
        << name;
  }
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().HasExtension(buf::validate::field) &&
                       !f->options().GetExtension(buf::validate::field).required();
              }),
              ElementsAreArray({"UserAttributes.email"}));
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().HasExtension(buf::validate::predefined);
              }),
              IsEmpty());
}

TEST(IamV1SchemaFields, EmailAttributeCarriesOneCelRule) {
  const pb::FieldDescriptor* email = Message("UserAttributes")->FindFieldByName("email");
  ASSERT_NE(email, nullptr);
  const buf::validate::FieldRules& rules = email->options().GetExtension(buf::validate::field);
  EXPECT_TRUE(rules.has_required());
  EXPECT_FALSE(rules.required());
  ASSERT_EQ(rules.cel_size(), 1);
  EXPECT_EQ(rules.cel(0).id(), "string.email");
  EXPECT_EQ(rules.cel(0).message(), "value must be a valid email address");
  EXPECT_EQ(rules.cel(0).expression(), "this == '' || this.isEmail()");
  EXPECT_EQ(rules.type_case(), buf::validate::FieldRules::TYPE_NOT_SET);
  EXPECT_TRUE(email->options().GetExtension(quorix::sensitive));
}

TEST(IamV1SchemaFields, ResourceIdAndDeprecationOptions) {
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().HasExtension(quorix::vrid);
              }),
              ElementsAreArray({"ListFederationCertificateByFederationRequest.federation_id"}));
  const pb::FieldDescriptor* federation_id =
      Message("ListFederationCertificateByFederationRequest")->FindFieldByName("federation_id");
  EXPECT_EQ(federation_id->options().GetExtension(quorix::vrid).ShortDebugString(),
            "resource: \"federation\"");
  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) {
                return f->options().ExtensionSize(quorix::subfield_settings) > 0;
              }),
              IsEmpty());

  EXPECT_THAT(FieldsWhere([](const pb::FieldDescriptor* f) { return f->options().deprecated(); }),
              UnorderedElementsAreArray({"FederationSpec.active", "UpdateFederationRequest.status",
                                         "UserAttributes.email_verified", "UserAttributes.zoneinfo",
                                         "UserAttributes.phone_number_verified"}));
  std::map<std::string, std::string> details;
  ForEachField([&](const pb::FieldDescriptor* f) {
    if (f->options().HasExtension(quorix::field_deprecation_details)) {
      details[f->full_name().substr(kPackage.size() + 1)] =
          f->options().GetExtension(quorix::field_deprecation_details).ShortDebugString();
    }
  });
  EXPECT_EQ(details,
            (std::map<std::string, std::string>{
                {"FederationSpec.active",
                 "description: \"\\'active\\' field ignored. Use \\'Activate/Deactivate\\' "
                 "methods to manage federation state. A newly created federation is always "
                 "active by default.\""},
                {"UpdateFederationRequest.status",
                 "description: \"\\'status\\' is ignored for update requests.\""},
            }));
}

TEST(IamV1SchemaMessages, MessageOptions) {
  std::map<std::string, std::string> actual;
  ForEachMessage([&](const pb::Descriptor* m) {
    if (m->options().ByteSizeLong() > 0) {
      actual[m->full_name().substr(kPackage.size() + 1)] = m->options().ShortDebugString();
    }
  });
  std::map<std::string, std::string> expected;
  for (const char* name : {"AccessKey", "AccessPermit", "AuthPublicKey", "FederationCertificate",
                           "GroupMembership", "Invitation", "TenantUserAccount"}) {
    expected[name] = "[quorix.resource_behavior]: UNNAMED";
  }
  EXPECT_EQ(actual, expected);
  const pb::MessageOptions& options = Message("AccessKey")->options();
  ASSERT_EQ(options.ExtensionSize(quorix::resource_behavior), 1);
  EXPECT_EQ(options.GetExtension(quorix::resource_behavior, 0), quorix::UNNAMED);
}

TEST(IamV1SchemaMessages, OneofsAndTheirMembers) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"Account.type", {"user_account", "service_account", "anonymous_account"}},
      {"KeyIdentity.identity", {"id", "aws_access_key_id"}},
      {"FederatedCredentialsSpec.credentials_provider", {"oidc_provider"}},
      {"FederationSpec.settings", {"saml_settings"}},
      {"GroupMembershipStatus.group_member_status",
       {"tenant_user_account_status", "service_account_status"}},
      {"GroupMembershipWithAttributes.attributesOptional",
       {"user_attributes", "service_account_attributes", "error"}},
      {"InvitationSpec.contact", {"email"}},
      {"GetProfileResponse.profile",
       {"user_profile", "service_account_profile", "anonymous_profile"}},
      {"UserProfile.attributes_optional", {"attributes", "retrieving_error"}},
      {"RevokeSessionRequest.revoke",
       {"service_account_id", "all_my_active", "tenant_user_account_id"}},
      {"TenantUserAccountWithAttributes.attributesOptional", {"attributes", "error"}},
  };
  std::map<std::string, std::vector<std::string>> actual;
  std::vector<std::string> optional_fields;
  std::map<std::string, std::string> oneof_rules;
  ForEachMessage([&](const pb::Descriptor* m) {
    for (int i = 0; i < m->oneof_decl_count(); ++i) {
      const pb::OneofDescriptor* o = m->oneof_decl(i);
      if (o->is_synthetic()) continue;
      std::vector<std::string>& members = actual[o->full_name().substr(kPackage.size() + 1)];
      for (int j = 0; j < o->field_count(); ++j) members.push_back(o->field(j)->name());
      if (o->options().ByteSizeLong() > 0) {
        oneof_rules[o->full_name().substr(kPackage.size() + 1)] = o->options().ShortDebugString();
      }
    }
    for (int i = 0; i < m->field_count(); ++i) {
      if (m->field(i)->has_optional_keyword()) {
        optional_fields.push_back(m->field(i)->full_name().substr(kPackage.size() + 1));
      }
    }
  });
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(oneof_rules, (std::map<std::string, std::string>{
                             {"FederatedCredentialsSpec.credentials_provider",
                              "[buf.validate.oneof] { required: true }"},
                             {"FederationSpec.settings", "[buf.validate.oneof] { required: true }"},
                         }));
  // Explicit presence only on the user attributes.
  EXPECT_THAT(
      optional_fields,
      UnorderedElementsAreArray(
          {"UserAttributes.sub", "UserAttributes.name", "UserAttributes.given_name",
           "UserAttributes.family_name", "UserAttributes.preferred_username",
           "UserAttributes.picture", "UserAttributes.email", "UserAttributes.email_verified",
           "UserAttributes.zoneinfo", "UserAttributes.locale", "UserAttributes.phone_number",
           "UserAttributes.phone_number_verified"}));
  EXPECT_EQ(Message("UserAttributes")->FindFieldByName("email_verified")->type(),
            pb::FieldDescriptor::TYPE_BOOL);
}

TEST(IamV1SchemaMessages, DeclarationOrderIsNotNumberOrder) {
  const std::vector<std::pair<std::string_view, std::vector<std::string>>> rows = {
      {"FederationStatus", {"state=3", "users_count=1", "certificates_count=2"}},
      {"FederationSpec", {"user_account_auto_creation=1", "active=4", "saml_settings=10"}},
      {"FederatedCredentialsSpec",
       {"oidc_provider=1", "federated_subject_id=101", "subject_id=111"}},
      {"GroupMembershipWithAttributes",
       {"group_membership=1", "group_member_kind=11", "user_attributes=2",
        "service_account_attributes=3", "error=99"}},
      {"UserAttributes",
       {"sub=20", "name=1", "given_name=2", "family_name=3", "preferred_username=4", "picture=5",
        "email=6", "email_verified=7", "zoneinfo=8", "locale=9", "phone_number=10",
        "phone_number_verified=11"}},
      {"ContainerStatus", {"suspension_state=2", "container_state=3", "region=4"}},
      {"CreateGroupMembershipRequest", {"metadata=1", "spec=2", "revoke_after_hours=4"}},
      {"RevokeSessionRequest",
       {"service_account_id=3", "all_my_active=6", "tenant_user_account_id=7"}},
      {"CreateInvitationRequest", {"metadata=1", "spec=2", "no_send=3", "expires_in=4"}},
      {"CreateInvitationToGroupsRequest",
       {"metadata=1", "spec=2", "no_send=3", "group_ids=4", "expires_in=5"}},
      {"InvitationSpec", {"description=1", "email=11"}},
      {"UserProfile",
       {"id=1", "federation_info=2", "attributes=3", "retrieving_error=4", "tenants=5",
        "user_account_state=6"}},
      {"TenantUserAccountStatus",
       {"state=1", "invitation_id=2", "federation_id=3", "user_account_state=4"}},
      {"StaticKeySpec", {"account=1", "service=2", "expiresAt=3"}},
      {"GroupMembershipStatus",
       {"tenant_user_account_status=1", "service_account_status=2", "group_member_metadata=3"}},
  };
  for (const auto& [message, layout] : rows) {
    EXPECT_THAT(FieldLayout(message), ElementsAreArray(layout)) << message;
  }
  EXPECT_THAT(FieldLayout("AccessPermitStatus"), IsEmpty());
  EXPECT_THAT(FieldLayout("FederatedCredentialsStatus"), IsEmpty());
  EXPECT_THAT(FieldLayout("GroupSpec"), IsEmpty());
  EXPECT_THAT(FieldLayout("GetProfileRequest"), IsEmpty());
  EXPECT_THAT(FieldLayout("AnonymousAccount"), IsEmpty());
  EXPECT_THAT(FieldLayout("Account.AnonymousAccount"), IsEmpty());
  EXPECT_THAT(FieldLayout("RevokeSessionResponse"), IsEmpty());
}

TEST(IamV1SchemaMessages, OnlyFederationSpecReservesANumber) {
  std::vector<std::string> reserving;
  ForEachMessage([&](const pb::Descriptor* m) {
    if (m->reserved_range_count() > 0 || m->reserved_name_count() > 0) {
      reserving.push_back(m->name());
    }
  });
  EXPECT_THAT(reserving, ElementsAreArray({"FederationSpec"}));
  const pb::Descriptor* spec = Message("FederationSpec");
  ASSERT_EQ(spec->reserved_range_count(), 1);
  EXPECT_EQ(spec->reserved_range(0)->start, 3);
  EXPECT_EQ(spec->reserved_range(0)->end, 4);  // exclusive
  EXPECT_EQ(spec->reserved_name_count(), 0);
  EXPECT_FALSE(spec->IsReservedNumber(2));
}

// Lower camel case by the standard rule: each letter after an underscore capitalised.
std::string LowerCamel(const std::string& name) {
  std::string out;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
    } else {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return out;
}

TEST(IamV1SchemaMessages, JsonNamesAreTheStandardForms) {
  int fields = 0;
  ForEachField([&](const pb::FieldDescriptor* f) {
    ++fields;
    EXPECT_EQ(f->json_name(), LowerCamel(f->name())) << f->full_name();
  });
  EXPECT_GT(fields, 300);
  EXPECT_EQ(Message("StaticKeySpec")->FindFieldByName("expiresAt")->json_name(), "expiresAt");
  EXPECT_EQ(Message("GroupMembershipWithAttributes")
                ->FindFieldByName("service_account_attributes")
                ->json_name(),
            "serviceAccountAttributes");
}

// "name=number:type" of every field, the type by its full name for messages and enums.
std::vector<std::string> FieldSignatures(std::string_view message) {
  std::vector<std::string> out;
  const pb::Descriptor* m = Message(message);
  if (!m) return out;
  for (int i = 0; i < m->field_count(); ++i) {
    const pb::FieldDescriptor* f = m->field(i);
    std::string type;
    if (f->message_type()) {
      type = f->message_type()->full_name();
    } else if (f->enum_type()) {
      type = f->enum_type()->full_name();
    } else {
      type = f->type_name();
    }
    out.push_back((f->is_repeated() ? "repeated " : "") + f->name() + "=" +
                  std::to_string(f->number()) + ":" + type);
  }
  return out;
}

TEST(IamV1SchemaMessages, SharedShapesOfRequestsAndResponses) {
  // The paging list requests.
  for (const char* name :
       {"ListAccessKeysRequest", "ListAccessPermitRequest", "ListAuthPublicKeyRequest",
        "ListFederatedCredentialsRequest", "ListFederationsRequest", "ListGroupsRequest",
        "ListInvitationsRequest", "ListProjectsRequest", "ListServiceAccountRequest",
        "ListStaticKeysRequest", "ListTenantUserAccountsRequest",
        "ListTenantUserAccountsWithAttributesRequest", "ListGroupMembershipsRequest"}) {
    EXPECT_THAT(FieldSignatures(name), ElementsAreArray({"parent_id=1:string", "page_size=2:int64",
                                                         "page_token=3:string", "filter=4:string"}))
        << name;
  }
  EXPECT_THAT(FieldSignatures("ListTenantsRequest"),
              ElementsAreArray({"page_size=1:int64", "page_token=2:string", "filter=3:string"}));
  EXPECT_THAT(
      FieldSignatures("ListFederationCertificateByFederationRequest"),
      ElementsAreArray({"federation_id=1:string", "page_size=2:int64", "page_token=3:string"}));
  for (const char* name : {"ListAccessKeysByAccountRequest", "ListAuthPublicKeyByAccountRequest"}) {
    EXPECT_THAT(FieldSignatures(name),
                ElementsAreArray({"account=1:quorix.iam.v1.Account", "page_size=2:int64",
                                  "page_token=3:string", "filter=4:string"}))
        << name;
  }

  // The list responses and the resource of their items.
  const std::vector<std::pair<std::string_view, std::string_view>> responses = {
      {"ListAccessKeysResponse", "AccessKey"},
      {"ListAccessPermitResponse", "AccessPermit"},
      {"ListAuthPublicKeyResponse", "AuthPublicKey"},
      {"ListFederatedCredentialsResponse", "FederatedCredentials"},
      {"ListFederationsResponse", "Federation"},
      {"ListFederationCertificateResponse", "FederationCertificate"},
      {"ListGroupsResponse", "Group"},
      {"ListInvitationsResponse", "Invitation"},
      {"ListProjectsResponse", "Container"},
      {"ListServiceAccountResponse", "ServiceAccount"},
      {"ListStaticKeysResponse", "StaticKey"},
      {"ListTenantsResponse", "Container"},
      {"ListTenantUserAccountsResponse", "TenantUserAccount"},
      {"ListTenantUserAccountsWithAttributesResponse", "TenantUserAccountWithAttributes"},
      {"ListMemberOfResponse", "Group"},
  };
  for (const auto& [name, item] : responses) {
    EXPECT_THAT(FieldSignatures(name),
                testing::ElementsAre("repeated items=1:" + Full(item), "next_page_token=2:string"))
        << name;
  }
  EXPECT_THAT(FieldSignatures("ListGroupMembershipsResponse"),
              ElementsAreArray({"repeated memberships=1:quorix.iam.v1.GroupMembership",
                                "next_page_token=2:string"}));
  EXPECT_THAT(
      FieldSignatures("ListGroupMembershipsWithAttributesResponse"),
      ElementsAreArray({"repeated memberships=1:quorix.iam.v1.GroupMembershipWithAttributes",
                        "next_page_token=2:string"}));

  // Lookups by name.
  for (const char* name :
       {"GetByNameFederatedCredentialsRequest", "GetGroupByNameRequest", "GetProjectByNameRequest",
        "GetServiceAccountByNameRequest", "GetStaticKeyByNameRequest"}) {
    EXPECT_THAT(FieldSignatures(name), ElementsAreArray({"parent_id=1:string", "name=2:string"}))
        << name;
  }

  // Requests that carry the resource metadata first.
  for (const char* name : {"CreateAccessKeyRequest",
                           "CreateAccessPermitRequest",
                           "CreateAuthPublicKeyRequest",
                           "CreateFederatedCredentialsRequest",
                           "CreateFederationCertificateRequest",
                           "CreateFederationRequest",
                           "CreateGroupMembershipRequest",
                           "CreateGroupRequest",
                           "CreateInvitationRequest",
                           "CreateProjectRequest",
                           "CreateServiceAccountRequest",
                           "IssueStaticKeyRequest",
                           "CreateInvitationToGroupsRequest",
                           "UpdateAccessKeyRequest",
                           "UpdateAuthPublicKeyRequest",
                           "UpdateFederatedCredentialsRequest",
                           "UpdateFederationCertificateRequest",
                           "UpdateFederationRequest",
                           "UpdateGroupRequest",
                           "UpdateInvitationRequest",
                           "UpdateProjectRequest",
                           "UpdateServiceAccountRequest"}) {
    const std::vector<std::string> fields = FieldSignatures(name);
    ASSERT_FALSE(fields.empty()) << name;
    EXPECT_EQ(fields[0], "metadata=1:quorix.common.v1.ResourceMetadata") << name;
  }
}

TEST(IamV1SchemaMessages, TokenExchangeAndAccount) {
  EXPECT_THAT(
      FieldSignatures("ExchangeTokenRequest"),
      ElementsAreArray({"grant_type=1:string", "requested_token_type=2:string",
                        "subject_token=3:string", "subject_token_type=4:string",
                        "repeated scopes=5:string", "audience=6:string", "actor_token=7:string",
                        "actor_token_type=8:string", "repeated resource=9:string"}));
  EXPECT_THAT(
      FieldSignatures("CreateTokenResponse"),
      ElementsAreArray({"access_token=1:string", "issued_token_type=2:string",
                        "token_type=3:string", "expires_in=4:int64", "repeated scopes=5:string"}));
  EXPECT_THAT(FieldSignatures("Account"),
              ElementsAreArray({"user_account=1:quorix.iam.v1.Account.UserAccount",
                                "service_account=2:quorix.iam.v1.Account.ServiceAccount",
                                "anonymous_account=3:quorix.iam.v1.Account.AnonymousAccount"}));
  EXPECT_THAT(FieldSignatures("Account.UserAccount"), ElementsAreArray({"id=1:string"}));
  EXPECT_THAT(FieldSignatures("Account.ServiceAccount"), ElementsAreArray({"id=1:string"}));

  // An anonymous account is field 3 as an empty embedded message.
  v1::Account account;
  account.mutable_anonymous_account();
  EXPECT_EQ(account.SerializeAsString(), std::string("\x1a\x00", 2));
  account.mutable_service_account()->set_id("serviceaccount-1");
  EXPECT_FALSE(account.has_anonymous_account());
  EXPECT_EQ(account.type_case(), v1::Account::kServiceAccount);
}

TEST(IamV1SchemaMessages, StatusKeySizesDifferInWidth) {
  EXPECT_THAT(FieldSignatures("AuthPublicKeyStatus"),
              ElementsAreArray({"state=1:quorix.iam.v1.AuthPublicKeyStatus.State",
                                "fingerprint=2:string", "algorithm=3:string", "key_size=4:int32"}));
  EXPECT_THAT(FieldSignatures("FederationCertificateStatus"),
              ElementsAreArray({"state=1:quorix.iam.v1.FederationCertificateStatus.State",
                                "fingerprint=2:string", "algorithm=3:string", "key_size=4:int64",
                                "not_before=5:google.protobuf.Timestamp",
                                "not_after=6:google.protobuf.Timestamp"}));
  EXPECT_THAT(FieldSignatures("AccessKeyStatus"),
              ElementsAreArray({"state=1:quorix.iam.v1.AccessKeyStatus.State",
                                "fingerprint=2:string", "algorithm=3:string", "key_size=4:int32",
                                "aws_access_key_id=5:string", "secret=6:string"}));
}

}  // namespace
