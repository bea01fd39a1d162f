#include "cli/packages/iam/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/iam/v1/access_key_service.pb.h"
#include "quorix/iam/v1/access_permit_service.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/federated_credentials_service.pb.h"
#include "quorix/iam/v1/federation_certificate_service.pb.h"
#include "quorix/iam/v1/federation_service.pb.h"
#include "quorix/iam/v1/group_membership_service.pb.h"
#include "quorix/iam/v1/group_service.pb.h"
#include "quorix/iam/v1/invitation_service.pb.h"
#include "quorix/iam/v1/profile_service.pb.h"
#include "quorix/iam/v1/project_service.pb.h"
#include "quorix/iam/v1/service_account_service.pb.h"
#include "quorix/iam/v1/session_management_service.pb.h"
#include "quorix/iam/v1/static_key_service.pb.h"
#include "quorix/iam/v1/tenant_service.pb.h"
#include "quorix/iam/v1/tenant_user_account_service.pb.h"
#include "quorix/iam/v1/tenant_user_account_with_attributes_service.pb.h"
#include "quorix/iam/v1/token_exchange_service.pb.h"
#include "vosdk/services/quorix/iam/v1/services.h"

namespace quorix::cli::generated::iam::v1 {

namespace {

namespace pb = ::quorix::iam::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The rules every IAM v1 command follows: flag names without any `spec`/`metadata`,
// enum values without their enum's prefix, required marks along the ancestor chain, an
// ID argument wherever the request has an `--id`, dateless deprecation warnings; the
// help printer's blocks and types. `operation list --all` asks every page with the
// user's --page-size, unlike the resource lists (its help's "Resets --page-size." stays,
// as the service's text).
constexpr engine::HelpStyle kHelpStyle{
    .tag_order = engine::SchemaTagOrder::kRequiredDeprecationKindOptional,
    .empty_request_schema = engine::EmptyRequestSchema::kOmitted,
    .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
    .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
    .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
    .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags,
};

constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .enum_value_names = engine::EnumValueNames::kStripPrefix,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kKeepPageSize,
    .help_style = kHelpStyle,
};

// Access keys and access permits list their schema tags kind before deprecation; their
// actions print the finished operation (the access-key service has no Get to read the
// key with).
constexpr engine::PackageProfile kKeyAndPermitProfile = [] {
  engine::PackageProfile p = kProfile;
  p.operation_result = engine::OperationResult::kResourceOfCreateAndUpdate;
  p.help_style.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation;
  return p;
}();

// The profile, project, service-account, session, static-key, tenant and token-exchange
// groups list a field's time type first in its schema tags, and a help heading carries
// only its own field's comment.
constexpr engine::PackageProfile kAccountProfile = [] {
  engine::PackageProfile p = kProfile;
  p.help_style.tag_order = engine::SchemaTagOrder::kTimeTypeRequiredBehaviors;
  p.help_style.heading_comment = engine::HelpHeadingComment::kFieldComment;
  return p;
}();

constexpr MethodRecipe kAccessKeyMethods[] = {
    {.method = "Create",
     .example = "**Create an access key and save its credentials**\n"
                "```\n"
                "export ACCESS_KEY_ID=$(quorix iam access-key create \\\n"
                "  --account-service-account-id $SA_ID \\\n"
                "  --description 'AWS CLI' \\\n"
                "  --format json | jq -r '.resource_id')\n"
                "export ACCESS_KEY_AWS_ID=$(quorix iam access-key get-by-id \\\n"
                "  --id $ACCESS_KEY_ID \\\n"
                "  --format json | jq -r '.status.aws_access_key_id')\n"
                "export SECRET_ACCESS_KEY=$(quorix iam access-key get-secret-once \\\n"
                "  --id $ACCESS_KEY_ID --format json \\\n"
                "  | jq -r '.secret')\n"
                "```"},
};

constexpr MethodRecipe kAccessPermitMethods[] = {
    {.method = "Create",
     .example = "**Grant a role on a resource to a group**\n"
                "```\n"
                "quorix iam access-permit create \\\n"
                "  --parent-id <group_ID> \\\n"
                "  --resource-id <resource_ID> \\\n"
                "  --role <auditor|viewer|editor|admin|dsr.admin|...>\n"
                "```\n"
                "\n"
                "**Grant a new group access to a project**\n"
                "```\n"
                "export PROJECT_EDITOR_GROUP_ID=$(quorix iam group create \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --name my-project-editors \\\n"
                "  --format json \\\n"
                "  | jq -r \".metadata.id\")\n"
                "\n"
                "quorix iam access-permit create \\\n"
                "  --parent-id $PROJECT_EDITOR_GROUP_ID \\\n"
                "  --resource-id <project_ID> \\\n"
                "  --role editor\n"
                "```\n"
                "\n"
                "**Grant a group different roles on a tenant and a secret**\n"
                "```\n"
                "export SECRET_EDITOR_GROUP_ID=$(quorix iam group create \\\n"
                "  --parent-id <tenant_ID> \\\n"
                "  --name my-secret-editors \\\n"
                "  --format json \\\n"
                "  | jq -r \".metadata.id\")\n"
                "\n"
                "quorix iam access-permit create \\\n"
                "  --parent-id $SECRET_EDITOR_GROUP_ID \\\n"
                "  --resource-id <tenant_ID> \\\n"
                "  --role viewer\n"
                "\n"
                "quorix iam access-permit create \\\n"
                "  --parent-id $SECRET_EDITOR_GROUP_ID \\\n"
                "  --resource-id <secret_ID> \\\n"
                "  --role editor\n"
                "```"},
    {.method = "List",
     .example = "**List access permits by group**\n"
                "```\n"
                "quorix iam access-permit list --parent-id <group_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete an access permit**\n"
                "```\n"
                "quorix iam access-permit delete --id <access_permit_ID>\n"
                "```"},
};

constexpr MethodRecipe kAuthPublicKeyMethods[] = {
    {.method = "Create",
     .example = "**Create an authentication public key**\n"
                "```\n"
                "quorix iam auth-public-key create \\\n"
                "  --account-service-account-id $SA_ID \\\n"
                "  --data \"$(cat public.pem)\"\n"
                "```\n"
                "\n"
                "**Create an expiring authentication public key**\n"
                "```\n"
                "quorix iam auth-public-key create \\\n"
                "  --account-service-account-id <service_account_ID> \\\n"
                "  --data \"$(cat <path/to/public.pem>)\" \\\n"
                "  --expires-at <date_and_time>\n"
                "```"},
    {.method = "ListByAccount",
     .example = "**List authentication public keys for a service account**\n"
                "```\n"
                "quorix iam auth-public-key list-by-account \\\n"
                "  --account-service-account-id <service_account_ID> \\\n"
                "  --format json\n"
                "```"},
};

constexpr MethodRecipe kFederationCertificateMethods[] = {
    {.method = "Create",
     .example = "**Create a federation certificate from a file**\n"
                "```\n"
                "quorix iam federation-certificate create --file federation-cert.json\n"
                "```"},
    {.method = "ListByFederation",
     .example = "**List certificates for a federation**\n"
                "```\n"
                "quorix iam federation-certificate list-by-federation --federation-id "
                "<federation_ID>\n"
                "```"},
    {.method = "Update",
     .example = "**Rename a federation certificate**\n"
                "```\n"
                "quorix iam federation-certificate update <certificate_ID> --name "
                "<new_certificate_name>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a federation certificate**\n"
                "```\n"
                "quorix iam federation-certificate delete <certificate_ID>\n"
                "```"},
};

constexpr MethodRecipe kFederationMethods[] = {
    {.method = "Create",
     .example = "**Create a federation for SSO setup**\n"
                "```\n"
                "quorix iam federation create \\\n"
                "  --parent-id <tenant_ID> \\\n"
                "  --name <federation_name> \\\n"
                "  --user-account-auto-creation=true \\\n"
                "  --saml-settings-sso-url <Login_URL> \\\n"
                "  --saml-settings-idp-issuer <Identity_Provider_Identifier>\n"
                "```\n"
                "\n"
                "**Create a federation**\n"
                "```\n"
                "quorix iam federation create \\\n"
                "  --name <federation_name> \\\n"
                "  --parent-id <tenant_ID> \\\n"
                "  --saml-settings-sso-url <URL_to_log_in> \\\n"
                "  --saml-settings-idp-issuer <application_identifier>\n"
                "```"},
    {.method = "List",
     .example = "**List federations**\n"
                "```\n"
                "quorix iam federation list --parent-id <tenant_ID>\n"
                "```"},
    {.method = "Update",
     .example = "**Update a federation name and SAML settings**\n"
                "```\n"
                "quorix iam federation update <federation_ID> \\\n"
                "  --name <new_federation_name> \\\n"
                "  --saml-settings-sso-url <URL_to_log_in> \\\n"
                "  --saml-settings-idp-issuer <application_identifier>\n"
                "```"},
    {.method = "Activate",
     .example = "**Activate a federation**\n"
                "```\n"
                "quorix iam federation activate --federation-id <federation_ID>\n"
                "```"},
    {.method = "Deactivate",
     .example = "**Deactivate a federation**\n"
                "```\n"
                "quorix iam federation deactivate --federation-id <federation_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a federation**\n"
                "```\n"
                "quorix iam federation delete <federation_ID>\n"
                "```"},
};

constexpr MethodRecipe kGroupMembershipMethods[] = {
    {.method = "Create",
     .example = "**Add a service account to a group**\n"
                "```\n"
                "quorix iam group-membership create \\\n"
                "  --parent-id $GROUP_ID \\\n"
                "  --member-id $SA_ID\n"
                "```"},
    {.method = "ListMembers",
     .example = "**Find a service account in a group**\n"
                "```\n"
                "quorix iam group-membership list-members \\\n"
                "  --parent-id $GROUP_ID | grep \"$SA_ID\"\n"
                "```"},
};

constexpr MethodRecipe kGroupMethods[] = {
    {.method = "Create",
     .example = "**Create a custom group**\n"
                "```\n"
                "quorix iam group create \\\n"
                "  --parent-id <tenant_or_project_ID> \\\n"
                "  --name <custom_group_name>\n"
                "```"},
    {.method = "GetByName",
     .example = "**Save a group ID by name**\n"
                "```\n"
                "export GROUP_ID=$(quorix iam group get-by-name \\\n"
                "  --name <group_name> \\\n"
                "  --parent-id <$TENANT_ID|$PROJECT_ID> \\\n"
                "  --format json \\\n"
                "  | jq -r \".metadata.id\")\n"
                "```"},
    {.method = "List",
     .example = "**List groups in a tenant**\n"
                "```\n"
                "quorix iam group list --parent-id <tenant_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a group**\n"
                "```\n"
                "quorix iam group delete --id <group_ID>\n"
                "```"},
};

constexpr MethodRecipe kInvitationMethods[] = {
    {.method = "Create",
     .example = "**Invite a user to a tenant**\n"
                "```\n"
                "quorix iam invitation create --parent-id <tenant_ID> --email <user_email> "
                "--expires-in 24h\n"
                "```"},
    {.method = "List",
     .example = "**List invitations**\n"
                "```\n"
                "quorix iam invitation list --parent-id <tenant_ID>\n"
                "```"},
};

// `whoami` beside `profile` runs the profile's get.
constexpr MethodRecipe kProfileMethods[] = {
    {.method = "Get", .nonlocal_aliases = ".. whoami"},
};

constexpr MethodRecipe kProjectMethods[] = {
    {.method = "Get",
     .example = "**Save the parent tenant ID of the current project**\n"
                "```\n"
                "export PROJECT_ID=$(quorix config get parent-id)\n"
                "export TENANT_ID=$(quorix iam project get $PROJECT_ID --format "
                "jsonpath='{.metadata.parent_id}')\n"
                "```"},
};

constexpr MethodRecipe kServiceAccountMethods[] = {
    {.method = "Create",
     .example = "**Create a service account and save its ID**\n"
                "```\n"
                "export SA_ID=$(quorix iam service-account create \\\n"
                "  --name <service_account_name> \\\n"
                "  --format json | jq -r '.metadata.id')\n"
                "```"},
    {.method = "GetByName",
     .example = "**Save a service account ID by name**\n"
                "```\n"
                "export SA_ID=$(quorix iam service-account get-by-name \\\n"
                "  --name <service_account_name> \\\n"
                "  --format json | jq -r '.metadata.id')\n"
                "```"},
    {.method = "List",
     .example = "**List service accounts**\n"
                "```\n"
                "quorix iam service-account list\n"
                "```\n"
                "\n"
                "**Save a service account ID**\n"
                "```\n"
                "export SA_ID=$(quorix iam service-account list \\\n"
                "  --format json \\\n"
                "  | jq -r \".items[0].metadata.id\")\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a service account**\n"
                "```\n"
                "quorix iam service-account delete --id $SA_ID\n"
                "```"},
};

// The issue is one call: its answer holds the new key's token, shown once. A revocation
// names a key that is no longer usable, so it ends with the operation.
constexpr MethodRecipe kStaticKeyMethods[] = {
    {.method = "Issue",
     .example = "**Issue an expiring static key for a service**\n"
                "```\n"
                "quorix iam static-key issue \\\n"
                "  --account-service-account-id=<service_account_ID> \\\n"
                "  --service=<CONTAINER_REGISTRY|OBSERVABILITY> \\\n"
                "  --expires-at=<date_in_ISO_8601_format>\n"
                "```\n"
                "\n"
                "**Issue a named static key**\n"
                "```\n"
                "quorix iam static-key issue \\\n"
                "  --name <name_for_the_key> \\\n"
                "  --account-service-account-id <service_account_ID> \\\n"
                "  --service observability\n"
                "```"},
    {.method = "List",
     .example = "**List static keys**\n"
                "```\n"
                "quorix iam static-key list\n"
                "```"},
    {.method = "Get",
     .example = "**Get a static key**\n"
                "```\n"
                "quorix iam static-key get --id=<static_key_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a static key**\n"
                "```\n"
                "quorix iam static-key delete --id=<static_key_ID>\n"
                "```"},
    {.method = "Revoke",
     .example = "**Revoke a static key**\n"
                "```\n"
                "quorix iam static-key revoke --token=<static_key_token>\n"
                "```",
     .prints_operation = true},
};

constexpr MethodRecipe kTenantMethods[] = {
    {.method = "List",
     .example = "**List tenants**\n"
                "```\n"
                "quorix iam tenant list\n"
                "```"},
};

constexpr MethodRecipe kTenantUserAccountWithAttributesMethods[] = {
    {.method = "List",
     .example = "**Save a user account ID by email**\n"
                "```\n"
                "export USER_ID=$(quorix iam tenant-user-account-with-attributes list \\\n"
                "  --parent-id $TENANT_ID --all \\\n"
                "  --format json | jq -r --arg user_email \"$USER_EMAIL\" \\\n"
                "  '.items[] | select(.attributes.email == $user_email)\n"
                "  | .tenant_user_account.metadata.id')\n"
                "```"},
};

// The schema's deprecation of the access-key service (a package test holds the two equal).
constexpr char kAccessKeyDeprecation[] =
    R"({"effectiveAt":"2027-02-01","description":"Access keys v1 API is deprecated. )"
    R"(Please use the v2 API instead. All existing keys remain accessible through the v2 )"
    R"(API.","descriptionCli":"Please use the 'iam v2 access-key' command instead. All )"
    R"(existing keys remain accessible through the new command."})";

constexpr char kProjectDeprecation[] =
    R"({"effectiveAt":"2026-12-16","description":"Project service v1 API is deprecated. )"
    R"(Please use the v2 API instead. All projects remain accessible through the v2 API.",)"
    R"("descriptionCli":"Please use the 'iam v2 project' command instead. All projects )"
    R"(remain accessible through the new command."})";

constexpr char kTenantDeprecation[] =
    R"({"effectiveAt":"2026-12-16","description":"Tenant service v1 API is deprecated. )"
    R"(Please use the v2 API instead. All tenants remain accessible through the v2 API.",)"
    R"("descriptionCli":"Please use the 'iam v2 tenant' command instead. All tenants )"
    R"(remain accessible through the new command."})";

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.iam.v1.AccessKeyService",
     .anchor = &pb::GetAccessKeyByIdRequest::descriptor,
     .methods = kAccessKeyMethods,
     .profile = &kKeyAndPermitProfile,
     .deprecation = kAccessKeyDeprecation},
    {.service = "quorix.iam.v1.AccessPermitService",
     .anchor = &pb::GetAccessPermitRequest::descriptor,
     .methods = kAccessPermitMethods,
     .profile = &kKeyAndPermitProfile},
    {.service = "quorix.iam.v1.AuthPublicKeyService",
     .anchor = &pb::GetAuthPublicKeyRequest::descriptor,
     .methods = kAuthPublicKeyMethods,
     .export_name = "iam_v1_auth_public_key"},
    {.service = "quorix.iam.v1.FederatedCredentialsService",
     .anchor = &pb::GetFederatedCredentialsRequest::descriptor,
     .export_name = "iam_v1_federated_credentials"},
    {.service = "quorix.iam.v1.FederationCertificateService",
     .anchor = &pb::GetFederationCertificateRequest::descriptor,
     .methods = kFederationCertificateMethods,
     .export_name = "iam_v1_federation_certificate"},
    {.service = "quorix.iam.v1.FederationService",
     .anchor = &pb::GetFederationRequest::descriptor,
     .methods = kFederationMethods,
     .export_name = "iam_v1_federation"},
    {.service = "quorix.iam.v1.GroupMembershipService",
     .anchor = &pb::GetGroupMembershipRequest::descriptor,
     .methods = kGroupMembershipMethods},
    {.service = "quorix.iam.v1.GroupService",
     .anchor = &pb::GetGroupRequest::descriptor,
     .methods = kGroupMethods,
     .export_name = "iam_v1_group"},
    {.service = "quorix.iam.v1.InvitationService",
     .anchor = &pb::GetInvitationRequest::descriptor,
     .methods = kInvitationMethods,
     .export_name = "iam_v1_invitation"},
    {.service = "quorix.iam.v1.ProfileService",
     .anchor = &pb::GetProfileRequest::descriptor,
     .methods = kProfileMethods,
     .profile = &kAccountProfile},
    {.service = "quorix.iam.v1.ProjectService",
     .anchor = &pb::GetProjectRequest::descriptor,
     .methods = kProjectMethods,
     .profile = &kAccountProfile,
     .deprecation = kProjectDeprecation},
    {.service = "quorix.iam.v1.ServiceAccountService",
     .anchor = &pb::GetServiceAccountRequest::descriptor,
     .methods = kServiceAccountMethods,
     .profile = &kAccountProfile,
     .export_name = "iam_v1_service_account"},
    {.service = "quorix.iam.v1.SessionManagementService",
     .anchor = &pb::RevokeSessionRequest::descriptor,
     .profile = &kAccountProfile},
    {.service = "quorix.iam.v1.StaticKeyService",
     .anchor = &pb::GetStaticKeyRequest::descriptor,
     .methods = kStaticKeyMethods,
     .profile = &kAccountProfile},
    {.service = "quorix.iam.v1.TenantService",
     .anchor = &pb::GetTenantRequest::descriptor,
     .methods = kTenantMethods,
     .profile = &kAccountProfile,
     .deprecation = kTenantDeprecation},
    {.service = "quorix.iam.v1.TenantUserAccountService",
     .anchor = &pb::GetTenantUserAccountRequest::descriptor,
     .profile = &kAccountProfile},
    {.service = "quorix.iam.v1.TenantUserAccountWithAttributesService",
     .anchor = &pb::GetTenantUserAccountWithAttributesRequest::descriptor,
     .methods = kTenantUserAccountWithAttributesMethods,
     .profile = &kAccountProfile},
    {.service = "quorix.iam.v1.TokenExchangeService",
     .anchor = &pb::ExchangeTokenRequest::descriptor,
     .profile = &kAccountProfile},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::iam::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::iam::v1
