#include "cli/packages/maintenance/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/maintenance/v1alpha1/maintenance_service.pb.h"
#include "vosdk/services/quorix/maintenance/v1alpha1/services.h"

namespace quorix::cli::generated::maintenance::v1alpha1 {

namespace {

namespace pb = ::quorix::maintenance::v1alpha1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The quotas rules. The service's Update answers at once with the maintenance it changed,
// so update and edit have no --async and print that answer; its List does not page.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kGetUpdateDelete,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

constexpr MethodRecipe kMethods[] = {
    {.method = "Get",
     .example = "**Get a maintenance operation**\n"
                "```\n"
                "quorix maintenance v1alpha1 maintenance get --id <maintenance_operation_ID>\n"
                "```"},
    {.method = "List",
     .example = "**List maintenance operations**\n"
                "```\n"
                "quorix maintenance v1alpha1 maintenance list\n"
                "```"},
};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.maintenance.v1alpha1.MaintenanceService",
     .anchor = &pb::GetMaintenanceRequest::descriptor,
     .methods = kMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::maintenance::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::maintenance::v1alpha1
