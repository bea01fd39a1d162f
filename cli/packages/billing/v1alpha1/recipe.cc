#include "cli/packages/billing/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/billing/v1alpha1/calculator_service.pb.h"
#include "quorix/billing/v1alpha1/one_time_export_service.pb.h"
#include "quorix/billing/v1alpha1/spot_price_service.pb.h"
#include "vosdk/services/quorix/billing/v1alpha1/services.h"

namespace quorix::cli::generated::billing::v1alpha1 {

namespace {

namespace pb = ::quorix::billing::v1alpha1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: every `spec` and resource `metadata` level contributes nothing to a flag's name
// (`--resource-spec-compute-disk-spec-size-gibibytes`); a level's nested sets by field
// name after its own flags (a series' aggregation before its filters); required marks
// along the chain of required fields, so nothing inside a calculator kind is marked and a
// required enum (an export's format, a series' granularity) offers no value 0; a boolean
// for each empty pricing member (`--...-on-demand`, `--...-follows-spot-price`); `List` and
// the paginated `ListSeries` page. Style: the help printer's blocks and types, a heading's
// comment from its field (a JSON list's from its element), "[required]" before the kind,
// an enum list's line typed as one enum's ("--offer-types <value> (string)"), and exclusion
// lists over every enclosing oneof with a member of four flags or more (a calculator kind,
// the boot disk's managed disk) as one "... flags group" entry.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .paged_lists = engine::PagedLists::kListAndPaginatedMark,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .list_heading = engine::HelpListHeading::kElementComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .enum_list_type = engine::HelpEnumListType::kString,
                   .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed},
};

constexpr MethodRecipe kOneTimeExportMethods[] = {
    {.method = "Create",
     .example = "**Create a one-time usage export**\n"
                "```\n"
                "quorix billing v1alpha1 one-time-export create \\\n"
                "  --parent-id contract-e00*** \\\n"
                "  --start-period <yyyy-mm> \\\n"
                "  --end-period <yyyy-mm> \\\n"
                "  --format export_format_focus_1_2_csv\n"
                "```"},
    {.method = "Get",
     .example = "**Get a one-time usage export**\n"
                "```\n"
                "quorix billing v1alpha1 one-time-export get \\\n"
                "  --id billingonetimeexport-e00***\n"
                "```"},
    {.method = "List",
     .example = "**List one-time usage exports**\n"
                "```\n"
                "quorix billing v1alpha1 one-time-export list \\\n"
                "  --parent-id contract-e00***\n"
                "```"},
};

// In attachment order; the package's other services (budgets, SKUs, orders, ...) have no
// commands. Nothing here exports for --format terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.billing.v1alpha1.CalculatorService",
     .anchor = &pb::EstimateRequest::descriptor},
    {.service = "quorix.billing.v1alpha1.OneTimeExportService",
     .anchor = &pb::GetOneTimeExportRequest::descriptor,
     .methods = kOneTimeExportMethods},
    {.service = "quorix.billing.v1alpha1.SpotPriceService",
     .anchor = &pb::ListSpotPricesRequest::descriptor},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::billing::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root. It stays
// `quorix billing v1alpha1`: only groups named "v1" are lifted into their service group.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::billing::v1alpha1
