#include "cli/packages/de8v/v1alpha1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/de8v/v1alpha1/cluster_service.pb.h"
#include "quorix/de8v/v1alpha1/node_group_service.pb.h"
#include "vosdk/services/quorix/de8v/v1alpha1/services.h"

namespace quorix::cli::generated::de8v::v1alpha1 {

namespace {

namespace pb = ::quorix::de8v::v1alpha1;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, a level's nested sets by field
// name, required marks along the ancestor chain, an ID argument wherever the request has
// an `--id` (get, update, delete and upgrade), dateless deprecation warnings, and a
// presence flag for every meaningful empty message (the public endpoint, preemptible
// nodes). The operations are alpha ones, waited for quietly; create, update and upgrade
// print the resource, delete the operation. Style: as the v1 package's.
constexpr engine::PackageProfile kProfile{
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .alpha_operation_wait = engine::AlphaOperationWait::kPollQuietly,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindBehaviorsSensitive,
                   .empty_request_schema = engine::EmptyRequestSchema::kOmitted,
                   .heading_comment = engine::HelpHeadingComment::kFieldComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

// In attachment order: the cluster group, then the node-group group. Both services are
// deprecated, so every command below a group warns first. The hand-written
// get-credentials, get-token and describe join the groups at start-up.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.de8v.v1alpha1.ClusterService",
     .anchor = &pb::GetClusterRequest::descriptor,
     .export_name = "de8v_v1alpha1_cluster",
     .deprecation = kClusterDeprecation},
    {.service = "quorix.de8v.v1alpha1.NodeGroupService",
     .anchor = &pb::GetNodeGroupRequest::descriptor,
     .export_name = "de8v_v1alpha1_node_group",
     .deprecation = kNodeGroupDeprecation},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::de8v::v1alpha1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root. It stays
// `quorix de8v v1alpha1`: only groups named "v1" are lifted into their service group.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::de8v::v1alpha1
