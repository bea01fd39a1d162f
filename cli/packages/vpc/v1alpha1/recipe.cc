#include "cli/packages/vpc/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"
#include "quorix/vpc/v1alpha1/network_service.pb.h"
#include "quorix/vpc/v1alpha1/pool_service.pb.h"
#include "quorix/vpc/v1alpha1/scope_service.pb.h"
#include "quorix/vpc/v1alpha1/subnet_service.pb.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"

namespace quorix::cli::generated::vpc::v1alpha1 {

namespace {

namespace pb = ::quorix::vpc::v1alpha1;
using engine::ServiceRecipe;

// Rules: every `spec` and resource `metadata` level contributes nothing to a flag's name;
// an allocation member that may be empty gets its selector (`--ipv4-private`,
// `--ipv4-public`); hidden "ipv-4-" aliases beside the "ipv4-" names; only `List` pages
// (`subnet list-by-network` makes one call). The allocation operations are alpha ones,
// waited for quietly. Style: the help printer's blocks, "[required]" before the kind, a
// oneof heading's "[required]" only in a required field, and exclusion lists over every
// enclosing oneof, innermost first, a large member collapsed to its flags group.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .alpha_operation_wait = engine::AlphaOperationWait::kPollQuietly,
    .digit_flag_aliases = engine::DigitFlagAliases::kHyphenBeforeDigits,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsInnermostFirst},
};

// In attachment order. The alpha schema comments only the allocation spec, so no group or
// command has a Short of its own, and nothing here exports for --format terraform.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.vpc.v1alpha1.AllocationService",
     .anchor = &pb::GetAllocationRequest::descriptor},
    {.service = "quorix.vpc.v1alpha1.NetworkService", .anchor = &pb::GetNetworkRequest::descriptor},
    {.service = "quorix.vpc.v1alpha1.PoolService", .anchor = &pb::GetPoolRequest::descriptor},
    {.service = "quorix.vpc.v1alpha1.ScopeService", .anchor = &pb::GetScopeRequest::descriptor},
    {.service = "quorix.vpc.v1alpha1.SubnetService", .anchor = &pb::GetSubnetRequest::descriptor},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::vpc::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root. It stays
// `quorix vpc v1alpha1`: only groups named "v1" are lifted into their service group.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::vpc::v1alpha1
