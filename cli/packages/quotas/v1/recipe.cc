#include "cli/packages/quotas/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/quotas/v1/quota_allowance_service.pb.h"
#include "vosdk/services/quorix/quotas/v1/services.h"

namespace quorix::cli::generated::quotas::v1 {

namespace {

namespace pb = ::quorix::quotas::v1;
using engine::ServiceRecipe;

// Flag names without any `spec`/`metadata` (`--limit`, `--region`), required marks by the
// field's own rule and its enclosing messages, an ID argument on get, update and delete.
// `operation list --all` lets the service choose the page size, as its help says. Help
// headings carry their message's comment ("Metadata:" with "Common resource metadata.").
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kGetUpdateDelete,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kResetPageSize,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.quotas.v1.QuotaAllowanceService",
     .anchor = &pb::GetQuotaAllowanceRequest::descriptor,
     .export_name = "quotas_v1_quota_allowance"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::quotas::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::quotas::v1
