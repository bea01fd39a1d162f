#include "cli/packages/de8v/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/de8v/v1/cluster_service.pb.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "vosdk/services/quorix/de8v/v1/services.h"

namespace quorix::cli::generated::de8v::v1 {

namespace {

namespace pb = ::quorix::de8v::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, a level's nested sets by field
// name, required marks along the ancestor chain, an ID argument wherever the request has
// an `--id` (get, update, delete, upgrade and preflight-check), dateless deprecation
// warnings, and a presence flag for every meaningful empty message. Style: the help
// printer's blocks and types, the schema's tags with the behaviours before "[sensitive]",
// headings with the field's own comment only, a oneof heading's "[required]" only in a
// required field, exclusion lists of the other members' flags, and no request schema for a
// request without fields (list-control-plane-versions).
constexpr engine::PackageProfile kProfile{
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindBehaviorsSensitive,
                   .empty_request_schema = engine::EmptyRequestSchema::kOmitted,
                   .heading_comment = engine::HelpHeadingComment::kFieldComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

constexpr MethodRecipe kClusterMethods[] = {
    {.method = "GetByName",
     .example = "**Get a cluster by name**\n"
                "```\n"
                "quorix de8v cluster get-by-name --name <cluster_name>\n"
                "```\n"
                "\n"
                "**Save a cluster ID by name**\n"
                "```\n"
                "export K8S_CLUSTER_ID=$(quorix de8v cluster get-by-name \\\n"
                "  --name <cluster_name> --format json | jq -r '.metadata.id')\n"
                "```"},
    {.method = "List",
     .example = "**List Kubernetes clusters**\n"
                "```\n"
                "quorix de8v cluster list\n"
                "```"},
    {.method = "Create",
     .example =
         "**Create a Kubernetes cluster**\n"
         "```\n"
         "quorix de8v cluster create \\\n"
         "  --name <cluster_name> \\\n"
         "  --labels <key1=value1,key2=value2,...> \\\n"
         "  --control-plane-endpoints-public-endpoint=<true|false> \\\n"
         "  --control-plane-endpoints-public-endpoint-allowed-cidrs <allowed_CIDR_blocks> \\\n"
         "  --control-plane-version 1.35 \\\n"
         "  --control-plane-subnet-id <subnet_ID> \\\n"
         "  --control-plane-etcd-cluster-size <number_of_etcd_stores>\n"
         "```"},
    {.method = "Update",
     .example =
         "**Enable control plane audit logs**\n"
         "```\n"
         "quorix de8v cluster update --id <cluster_ID> --control-plane-audit-logs\n"
         "```\n"
         "\n"
         "**Update cluster labels, endpoints, and etcd size**\n"
         "```\n"
         "quorix de8v cluster update \\\n"
         "  --id $K8S_CLUSTER_ID \\\n"
         "  --labels <key1=value1,key2=value2,...> \\\n"
         "  --control-plane-endpoints-public-endpoint=<true|false> \\\n"
         "  --control-plane-endpoints-public-endpoint-allowed-cidrs <allowed_CIDR_blocks> \\\n"
         "  --control-plane-etcd-cluster-size <number_of_etcd_stores>\n"
         "```\n"
         "\n"
         "**Update the Kubernetes version**\n"
         "```\n"
         "quorix de8v cluster update --id <cluster_ID> --control-plane-version <major.minor>\n"
         "```"},
    {.method = "Delete",
     .example = "**Delete a cluster by ID**\n"
                "```\n"
                "quorix de8v cluster delete --id $K8S_CLUSTER_ID\n"
                "```\n"
                "\n"
                "**Delete a cluster by name**\n"
                "```\n"
                "quorix de8v cluster delete --id \\\n"
                "  $(quorix de8v cluster get-by-name \\\n"
                "  --name nccl --format json | jq -r '.metadata.id')\n"
                "```"},
};

constexpr MethodRecipe kNodeGroupMethods[] = {
    {.method = "Get",
     .example = "**Get a node group**\n"
                "```\n"
                "quorix de8v node-group get --id <node_group_ID>\n"
                "```"},
    {.method = "GetByName",
     .example = "**Save a node group ID by name**\n"
                "```\n"
                "export K8S_NODE_GROUP_ID=$(quorix de8v node-group get-by-name \\\n"
                "  --parent-id $K8S_CLUSTER_ID \\\n"
                "  --name <node_group_name> --format json | jq -r '.metadata.id')\n"
                "```"},
    {.method = "List",
     .example = "**List node groups in a cluster**\n"
                "```\n"
                "quorix de8v node-group list \\\n"
                "  --parent-id $K8S_CLUSTER_ID\n"
                "```"},
    {.method = "Create",
     .example = "**Create a fixed-size node group**\n"
                "```\n"
                "quorix de8v node-group create \\\n"
                "  --parent-id $K8S_CLUSTER_ID \\\n"
                "  --name <node_group_name> \\\n"
                "  --fixed-node-count <number_of_nodes> \\\n"
                "  --template-resources-platform <platform_ID> \\\n"
                "  --template-resources-preset <preset_name> \\\n"
                "  --template-gpu-settings-drivers-preset <driver_preset>\n"
                "```\n"
                "\n"
                "**Create an autoscaling node group**\n"
                "```\n"
                "quorix de8v node-group create \\\n"
                "  ... \\\n"
                "  --autoscaling-min-node-count <minimum_number_of_nodes> \\\n"
                "  --autoscaling-max-node-count <maximum_number_of_nodes>\n"
                "```\n"
                "\n"
                "**Create a preemptible node group**\n"
                "```\n"
                "quorix de8v node-group create \\\n"
                "  ... \\\n"
                "  --template-preemptible\n"
                "```"},
    {.method = "Update",
     .example = "**Update node group autoscaling limits**\n"
                "```\n"
                "quorix de8v node-group update --id <node_group_ID> \\\n"
                "  --autoscaling-min-node-count <minimum_number_of_nodes> \\\n"
                "  --autoscaling-max-node-count <maximum_number_of_nodes>\n"
                "```\n"
                "\n"
                "**Assign security groups to a node group**\n"
                "```\n"
                "quorix de8v node-group update \\\n"
                "  --template-network-interfaces \"[{\\\"subnet_id\\\": \\\"<subnet_ID>\\\", "
                "\\\"security_groups\\\": [{\\\"id\\\": \\\"<security_group_ID_1>\\\"}, "
                "{\\\"id\\\": \\\"<security_group_ID_2>\\\"}]}]\" \\\n"
                "  <node_group_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a node group**\n"
                "```\n"
                "quorix de8v node-group delete --id <node_group_ID>\n"
                "```"},
    {.method = "Upgrade",
     .example = "**Upgrade node group infrastructure**\n"
                "```\n"
                "quorix de8v node-group upgrade --id <node_group_ID> --latest-infra-version\n"
                "```"},
    {.method = "GetCompatibilityMatrix",
     .example = "**Get Kubernetes compatibility for a GPU platform**\n"
                "```\n"
                "quorix de8v node-group get-compatibility-matrix \\\n"
                "  --cluster-kubernetes-version 1.35 \\\n"
                "  --platform gpu-h200-sxm\n"
                "```"},
};

// In attachment order. The hand-written get-credentials, get-token and describe join the
// two groups at start-up.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.de8v.v1.ClusterService",
     .anchor = &pb::GetClusterRequest::descriptor,
     .methods = kClusterMethods,
     .export_name = "de8v_v1_cluster"},
    {.service = "quorix.de8v.v1.NodeGroupService",
     .anchor = &pb::GetNodeGroupRequest::descriptor,
     .methods = kNodeGroupMethods,
     .export_name = "de8v_v1_node_group",
     .preflight_method = "PreflightCheck"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::de8v::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::de8v::v1
