#include "cli/packages/storage/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/storage/v1alpha1/transfer_service.pb.h"
#include "vosdk/services/quorix/storage/v1alpha1/services.h"

namespace quorix::cli::generated::storage::v1alpha1 {

namespace {

namespace pb = ::quorix::storage::v1alpha1;
using engine::ServiceRecipe;

// Rules: flag names by the path below `metadata` and `spec`; a level's nested sets by
// field name after its own flags; required marks only where every enclosing field is
// required; an ID argument wherever the request has an `--id` (stop and resume beside
// get, update and delete); a boolean for each empty member that counts by its presence
// (`--after-one-iteration`, `--infinite`, the anonymous credentials). Style: the help
// printer's blocks and types, a heading's comment from its field, the schema's tags
// required first and sensitive after the behaviours, no schema for a request without
// flags, a oneof's "[required]" only in a required field, and exclusion lists over
// every enclosing oneof.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathBelowTopLevelMessages,
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindBehaviorsSensitive,
                   .empty_request_schema = engine::EmptyRequestSchema::kOmitted,
                   .heading_comment = engine::HelpHeadingComment::kFieldComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed},
};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.storage.v1alpha1.TransferService",
     .anchor = &pb::GetTransferRequest::descriptor,
     .export_name = "storage_v1alpha1_transfer",
     .deprecation = kTransferDeprecation},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::storage::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::storage::v1alpha1
