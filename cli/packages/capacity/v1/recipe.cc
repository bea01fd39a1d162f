#include "cli/packages/capacity/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/capacity/v1/capacity_allowance_service.pb.h"
#include "quorix/capacity/v1/capacity_block_group_service.pb.h"
#include "quorix/capacity/v1/capacity_interval_service.pb.h"
#include "quorix/capacity/v1/resource_advice_service.pb.h"
#include "vosdk/services/quorix/capacity/v1/services.h"

namespace quorix::cli::generated::capacity::v1 {

namespace {

namespace pb = ::quorix::capacity::v1;
using engine::ServiceRecipe;

// The quotas rules, with an ID argument wherever the request has an `--id`
// (`capacity-block-group list-resources [id]` beside get, update and delete), and the
// hidden spelling with a hyphen before the digit for the resource affinity's
// `--resource-affinity-compute-v1-*` flags. Only `List` methods page:
// `list-by-capacity-block-group` makes one call and prints its page with the token.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kResetPageSize,
    .digit_flag_aliases = engine::DigitFlagAliases::kHyphenBeforeDigits,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

// The allowance's get exports; the block groups, intervals and advice only read.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.capacity.v1.CapacityAllowanceService",
     .anchor = &pb::GetCapacityAllowanceRequest::descriptor,
     .export_name = "capacity_v1_capacity_allowance"},
    {.service = "quorix.capacity.v1.CapacityBlockGroupService",
     .anchor = &pb::GetCapacityBlockGroupRequest::descriptor},
    {.service = "quorix.capacity.v1.CapacityIntervalService",
     .anchor = &pb::GetCapacityIntervalRequest::descriptor},
    {.service = "quorix.capacity.v1.ResourceAdviceService",
     .anchor = &pb::ListResourceAdviceRequest::descriptor},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::capacity::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::capacity::v1
