#include "cli/packages/applications/v1alpha1/recipe.h"

#include <string_view>

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/applications/v1alpha1/k8s_release_service.pb.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"
#include "vosdk/services/quorix/applications/v1alpha1/services.h"

namespace quorix::cli::generated::applications::v1alpha1 {

namespace {

namespace pb = ::quorix::applications::v1alpha1;
using engine::ServiceRecipe;

// Flag names without any `spec`/`metadata`, required marks by the field's own rule and its
// enclosing messages (a release create's identity fields and parent), an ID argument on
// get, update and delete. A release's values and set pairs are input-only and sensitive:
// the debug log hides them, and an edit or full update never resets them (the service
// does not return them, so the request made from what it returned lacks them).
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kGetUpdateDelete,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kResetPageSize,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

// The group's second name, with a hyphen on each side of the digit.
constexpr std::string_view kReleaseAliases[] = {"k-8-s-release"};

// Releases are unnamed (no get-by-name, no edit-by-name); templates only read.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.applications.v1alpha1.K8sReleaseService",
     .anchor = &pb::GetK8sReleaseRequest::descriptor,
     .aliases = kReleaseAliases,
     .client_name = "K8SRelease",
     .export_name = "applications_v1alpha1_k8s_release"},
    {.service = "quorix.applications.v1alpha1.VmAppTemplateService",
     .anchor = &pb::GetVmAppTemplateRequest::descriptor},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::applications::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::applications::v1alpha1
