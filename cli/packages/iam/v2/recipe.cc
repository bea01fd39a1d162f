#include "cli/packages/iam/v2/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/iam/v2/access_key_service.pb.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "quorix/iam/v2/tenant_service.pb.h"
#include "vosdk/services/quorix/iam/v2/services.h"

namespace quorix::cli::generated::iam::v2 {

namespace {

namespace pb = ::quorix::iam::v2;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The rules of the IAM v1 package: flag names without any `spec`/`metadata`, enum values
// without their enum's prefix, required marks along the ancestor chain, an ID argument
// wherever the request has an `--id`. `operation list --all` asks every page with the
// user's --page-size, unlike the resource lists (its help's "Resets --page-size." stays). The
// access keys' help: a field's time type first in its schema tags, a heading with its own field's
// comment only, the help printer's blocks and types, exclusion lists of the oneof's other members.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .enum_value_names = engine::EnumValueNames::kStripPrefix,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kKeepPageSize,
    .help_style = {.tag_order = engine::SchemaTagOrder::kTimeTypeRequiredBehaviors,
                   .empty_request_schema = engine::EmptyRequestSchema::kOmitted,
                   .heading_comment = engine::HelpHeadingComment::kFieldComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

// Projects and tenants show their schema tags deprecation first, and a help heading
// carries its message's comment ("Metadata:" with "Common resource metadata." whether or
// not the request's field has a comment of its own).
constexpr engine::PackageProfile kProjectAndTenantProfile = [] {
  engine::PackageProfile p = kProfile;
  p.help_style.tag_order = engine::SchemaTagOrder::kDeprecationRequiredKind;
  p.help_style.heading_comment = engine::HelpHeadingComment::kMessageComment;
  return p;
}();

constexpr MethodRecipe kAccessKeyMethods[] = {
    {.method = "Create",
     .example = "**Create an access key and save its ID**\n"
                "```\n"
                "export ACCESS_KEY_ID=$(quorix iam v2 access-key create \\\n"
                "  --account-service-account-id $SA_ID \\\n"
                "  --expires-at <optional_expiration_date> \\\n"
                "  --description 'AWS CLI key' \\\n"
                "  --format json | jq -r '.metadata.id')\n"
                "```"},
    {.method = "Get",
     .example = "**Save an access key secret**\n"
                "```\n"
                "export SECRET_ACCESS_KEY=$(quorix iam v2 access-key get \\\n"
                "  --id $ACCESS_KEY_ID \\\n"
                "  --format json | jq -r '.status.secret')\n"
                "```\n"
                "\n"
                "**Save an AWS access key ID**\n"
                "```\n"
                "export ACCESS_KEY_AWS_ID=$(quorix iam v2 access-key get \\\n"
                "  --id $ACCESS_KEY_ID \\\n"
                "  --format json | jq -r '.status.aws_access_key_id')\n"
                "```"},
};

constexpr MethodRecipe kProjectMethods[] = {
    {.method = "Create",
     .example = "**Create a project**\n"
                "```\n"
                "quorix iam v2 project create \\\n"
                "  --parent-id <tenant_ID> \\\n"
                "  --name <project_name> \\\n"
                "  --region <region_name>\n"
                "```"},
    {.method = "GetByName",
     .example = "**Get a project by name**\n"
                "```\n"
                "quorix iam v2 project get-by-name --parent-id <tenant_ID> --name <project_name>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a project**\n"
                "```\n"
                "quorix iam v2 project delete --id <project_ID>\n"
                "```"},
};

constexpr MethodRecipe kTenantMethods[] = {
    {.method = "Update",
     .example = "**Rename a tenant**\n"
                "```\n"
                "quorix iam v2 tenant update --id <tenant_ID> \\\n"
                "  --name-prefix <new_tenant_name>\n"
                "```"},
};

// The access key has no name (the schema marks it unnamed; the service has no GetByName),
// so its group has `edit` and no `edit-by-name`. Only the project's `get` exports; the
// tenant's refuses the terraform format.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.iam.v2.AccessKeyService",
     .anchor = &pb::GetAccessKeyRequest::descriptor,
     .methods = kAccessKeyMethods},
    {.service = "quorix.iam.v2.ProjectService",
     .anchor = &pb::GetProjectRequest::descriptor,
     .methods = kProjectMethods,
     .profile = &kProjectAndTenantProfile,
     .export_name = "iam_v2_project"},
    {.service = "quorix.iam.v2.TenantService",
     .anchor = &pb::GetTenantRequest::descriptor,
     .methods = kTenantMethods,
     .profile = &kProjectAndTenantProfile},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v2",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::iam::v2::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::iam::v2
