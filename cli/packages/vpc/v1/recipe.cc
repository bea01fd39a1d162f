#include "cli/packages/vpc/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/vpc/v1/allocation_service.pb.h"
#include "quorix/vpc/v1/network_service.pb.h"
#include "quorix/vpc/v1/pool_service.pb.h"
#include "quorix/vpc/v1/route_service.pb.h"
#include "quorix/vpc/v1/route_table_service.pb.h"
#include "quorix/vpc/v1/security_group_service.pb.h"
#include "quorix/vpc/v1/security_rule_service.pb.h"
#include "quorix/vpc/v1/subnet_service.pb.h"
#include "quorix/vpc/v1/target_group_service.pb.h"
#include "vosdk/services/quorix/vpc/v1/services.h"

namespace quorix::cli::generated::vpc::v1 {

namespace {

namespace pb = ::quorix::vpc::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names below the top-level metadata and spec, hidden "ipv-4-" aliases beside
// the "ipv4-" names; the aggregated lists page as the plain ones do; every request that
// carries an ID or metadata outside a create takes it positionally, which gives
// `create-default [id]` beside get, update and delete. Style: the help printer's blocks
// (a level's nested headings before its own flags), the schema's tags with the
// deprecation before "[optional]", a JSON list's heading without its comment (which its
// flag's line shows), a oneof heading's "[required]" only in a required
// field, and exclusion lists over every enclosing oneof (no member here has more than
// three flags, so none is collapsed).
constexpr engine::PackageProfile kProfile{
    .id_argument = engine::IdArgument::kIdFlag,
    .paged_lists = engine::PagedLists::kListAndListAggregated,
    .digit_flag_aliases = engine::DigitFlagAliases::kHyphenBeforeDigits,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredDeprecationKindOptional,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .list_heading = engine::HelpListHeading::kBare,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed},
};

// The routing and security services (route, route table, security group, security rule,
// target group) follow the package's rules, but their help block is laid out in the
// schema's field order, aligned in groups, and a JSON list's heading says what one entry
// is (its element message's comment) while its flag's line carries the field's own.
constexpr engine::PackageProfile kRoutingProfile = [] {
  engine::PackageProfile p = kProfile;
  p.help_style.block_layout = engine::HelpBlockLayout::kFieldOrderGroups;
  p.help_style.list_heading = engine::HelpListHeading::kElementComment;
  return p;
}();

constexpr MethodRecipe kAllocationMethods[] = {
    {.method = "List",
     .example = "**Find an allocation by external IP**\n"
                "```\n"
                "quorix vpc allocation list --format json \\\n"
                "  | jq -r '.items[] | select(.status.details.allocated_cidr == "
                "\"<external_IP>/32\" and .metadata.labels[\"quorix.cloud/managed-by\"] == "
                "\"de8v\") | .metadata.id'\n"
                "```"},
    {.method = "Create",
     .example = "**Create a public IP allocation**\n"
                "```\n"
                "quorix vpc allocation create \\\n"
                "  --ipv4-public-subnet-id <subnet_ID> \\\n"
                "  --name <allocation_name>\n"
                "```\n"
                "\n"
                "**Create a private IP allocation**\n"
                "```\n"
                "quorix vpc allocation create \\\n"
                "  --name private_allocation \\\n"
                "  --ipv4-private-subnet-id <subnet_ID> \\\n"
                "  --ipv4-private-cidr <IP_address>\n"
                "```"},
};

constexpr MethodRecipe kNetworkMethods[] = {
    {.method = "Get",
     .example = "**Get a network**\n"
                "```\n"
                "quorix vpc network get --id <network_ID>\n"
                "```\n"
                "\n"
                "**Save a private address pool ID**\n"
                "```\n"
                "export PRIVATE_POOL_ID=$(quorix vpc network get \\\n"
                "  --id $NETWORK_ID \\\n"
                "  --format json | jq -r \".spec.ipv4_private_pools.pools[0].id\")\n"
                "```"},
    {.method = "GetByName",
     .example = "**Get a network by name**\n"
                "```\n"
                "quorix vpc network get-by-name --name <network_name>\n"
                "```\n"
                "\n"
                "**Save a network ID by name**\n"
                "```\n"
                "export NETWORK_ID=$(quorix vpc network get-by-name \\\n"
                "  --name <network_name> \\\n"
                "  --format json | jq -r \".metadata.id\")\n"
                "```"},
    {.method = "List",
     .example = "**List networks**\n"
                "```\n"
                "quorix vpc network list\n"
                "```"},
    {.method = "Create",
     .example = "**Create a network and a subnet**\n"
                "```\n"
                "export NETWORK_ID=$(quorix vpc network create \\\n"
                "   --name <network_name> \\\n"
                "   --format json | jq -r \".metadata.id\")\n"
                "export SUBNET_ID=$(quorix vpc subnet create \\\n"
                "   --name <subnet_name> \\\n"
                "   --network-id $NETWORK_ID \\\n"
                "   --format json | jq -r \".metadata.id\")\n"
                "```"},
};

constexpr MethodRecipe kPoolMethods[] = {
    {.method = "Get",
     .example = "**Get an address pool**\n"
                "```\n"
                "quorix vpc pool get --id <pool_ID>\n"
                "```"},
    {.method = "Update",
     .example = "**Add a custom CIDR to an address pool**\n"
                "```\n"
                "echo $(quorix vpc pool get --id $PRIVATE_POOL_ID --format json | \\\n"
                "  jq '.spec.cidrs += [{\"cidr\":$ENV.CUSTOM_SUBNET_CIDR}] |\n"
                "  {metadata: .metadata, spec: .spec}') | \\\n"
                "  quorix vpc pool update -\n"
                "```"},
};

constexpr MethodRecipe kSubnetMethods[] = {
    {.method = "Get",
     .example = "**Get a subnet**\n"
                "```\n"
                "quorix vpc subnet get --id <subnet_ID>\n"
                "```"},
    {.method = "GetByName",
     .example = "**Get a subnet by name**\n"
                "```\n"
                "quorix vpc subnet get-by-name --name <subnet_name>\n"
                "```"},
    {.method = "List",
     .example = "**List subnets**\n"
                "```\n"
                "quorix vpc subnet list\n"
                "```\n"
                "\n"
                "**Save a subnet ID**\n"
                "```\n"
                "export SUBNET_ID=$(quorix vpc subnet list \\\n"
                "  --format json \\\n"
                "  | jq -r \".items[0].metadata.id\")\n"
                "```"},
    {.method = "Create",
     .example = "**Create a subnet**\n"
                "```\n"
                "quorix vpc subnet create --name gateway-subnet --network-id <network_ID>\n"
                "```\n"
                "\n"
                "**Create a private subnet**\n"
                "```\n"
                "export PRIVATE_SUBNET_ID=$(quorix vpc subnet create \\\n"
                "  --name <private_subnet> \\\n"
                "  --network-id <network_ID> \\\n"
                "  --ipv4-public-pools-use-network-pools=False \\\n"
                "  --format json | jq -r \".metadata.id\")\n"
                "```\n"
                "\n"
                "**Create a subnet with defined public IP addresses**\n"
                "```\n"
                "quorix vpc subnet create \\\n"
                "  --name <subnet_name> \\\n"
                "  --network-id <network_ID> \\\n"
                "  --ipv4-public-pools-use-network-pools=false \\\n"
                "  --ipv4-public-pools-pools "
                "'[{\"cidrs\":[{\"cidr\":\"/32\"},{\"cidr\":\"/32\"},{\"cidr\":\"/32\"}]}]'\n"
                "```"},
    {.method = "Update",
     .example = "**Assign a routing table to a subnet**\n"
                "```\n"
                "quorix vpc subnet update <subnet_ID> \\\n"
                "  --route-table-id <routing_table_ID>\n"
                "```\n"
                "\n"
                "**Remove a custom routing table from a subnet**\n"
                "```\n"
                "quorix vpc subnet update <subnet_ID> \\\n"
                "  --route-table-id \"\"\n"
                "```"},
};

constexpr MethodRecipe kRouteMethods[] = {
    {.method = "List",
     .example = "**List default routing table routes**\n"
                "```\n"
                "quorix vpc route list --parent-id <default_routing_table_ID>\n"
                "```"},
    {.method = "Create",
     .example = "**Create a default route to an egress gateway**\n"
                "```\n"
                "quorix vpc route create \\\n"
                "  --name <route_name> \\\n"
                "  --parent-id <routing_table_ID> \\\n"
                "  --destination-cidr \"0.0.0.0/0\" \\\n"
                "  --next-hop-default-egress-gateway=true\n"
                "```\n"
                "\n"
                "**Create a route to an allocation**\n"
                "```\n"
                "quorix vpc route create \\\n"
                "  --name <route_name> \\\n"
                "  --parent-id <routing_table_ID> \\\n"
                "  --destination-cidr <destination_CIDR_block> \\\n"
                "  --next-hop-allocation-id <allocation_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a route**\n"
                "```\n"
                "quorix vpc route delete <route_ID>\n"
                "```"},
};

constexpr MethodRecipe kRouteTableMethods[] = {
    {.method = "Create",
     .example = "**Create a routing table**\n"
                "```\n"
                "quorix vpc route-table create \\\n"
                "  --name <name> \\\n"
                "  --network-id <network_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a routing table**\n"
                "```\n"
                "quorix vpc route-table delete <routing_table_ID>\n"
                "```"},
};

// In attachment order.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.vpc.v1.AllocationService",
     .anchor = &pb::GetAllocationRequest::descriptor,
     .methods = kAllocationMethods,
     .export_name = "vpc_v1_allocation"},
    {.service = "quorix.vpc.v1.NetworkService",
     .anchor = &pb::GetNetworkRequest::descriptor,
     .methods = kNetworkMethods,
     .export_name = "vpc_v1_network"},
    {.service = "quorix.vpc.v1.PoolService",
     .anchor = &pb::GetPoolRequest::descriptor,
     .methods = kPoolMethods,
     .export_name = "vpc_v1_pool"},
    {.service = "quorix.vpc.v1.RouteService",
     .anchor = &pb::GetRouteRequest::descriptor,
     .methods = kRouteMethods,
     .profile = &kRoutingProfile,
     .export_name = "vpc_v1_route"},
    {.service = "quorix.vpc.v1.RouteTableService",
     .anchor = &pb::GetRouteTableRequest::descriptor,
     .methods = kRouteTableMethods,
     .profile = &kRoutingProfile,
     .export_name = "vpc_v1_route_table"},
    {.service = "quorix.vpc.v1.SecurityGroupService",
     .anchor = &pb::GetSecurityGroupRequest::descriptor,
     .profile = &kRoutingProfile,
     .export_name = "vpc_v1_security_group"},
    {.service = "quorix.vpc.v1.SecurityRuleService",
     .anchor = &pb::GetSecurityRuleRequest::descriptor,
     .profile = &kRoutingProfile,
     .export_name = "vpc_v1_security_rule"},
    {.service = "quorix.vpc.v1.SubnetService",
     .anchor = &pb::GetSubnetRequest::descriptor,
     .methods = kSubnetMethods,
     .export_name = "vpc_v1_subnet"},
    // Targets are read and updated only: no export of their own.
    {.service = "quorix.vpc.v1.TargetGroupService",
     .anchor = &pb::GetTargetGroupRequest::descriptor,
     .profile = &kRoutingProfile},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::vpc::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::vpc::v1
