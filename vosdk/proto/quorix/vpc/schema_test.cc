// The VPC schema as the registry holds it after start-up: quorix.vpc.v1 (networks, pools,
// subnets, allocations, route tables and routes, security groups and rules, target groups)
// and quorix.vpc.v1alpha1. The figures, names and rules are the schema's own; a mismatch
// means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::ValuesIn;

constexpr const char* kPackages[] = {"quorix.vpc.v1", "quorix.vpc.v1alpha1"};

constexpr CensusCase kPackageCensus[] = {
    {"quorix.vpc.v1",
     {.files = 24,
      .content_free_files = 6,
      .messages = 128,
      .enums = 18,
      .services = 9,
      .methods = 63}},
    {"quorix.vpc.v1alpha1",
     {.files = 11, .messages = 58, .enums = 9, .services = 5, .methods = 19}},
};
INSTANTIATE_TEST_SUITE_P(Vpc, SchemaPackageCensusTest, ValuesIn(kPackageCensus));

constexpr CensusCase kFileCensus[] = {
    {"quorix/vpc/v1/allocation.proto", {.files = 1, .messages = 9, .enums = 2}},
    {"quorix/vpc/v1/allocation_service.proto",
     {.files = 1, .messages = 10, .services = 1, .methods = 9}},
    {"quorix/vpc/v1/load_balancer.proto", kContentFree},
    {"quorix/vpc/v1/load_balancer_service.proto", kContentFree},
    {"quorix/vpc/v1/network.proto", {.files = 1, .messages = 6, .enums = 1}},
    {"quorix/vpc/v1/network_interface.proto", kContentFree},
    {"quorix/vpc/v1/network_service.proto",
     {.files = 1, .messages = 9, .services = 1, .methods = 8}},
    {"quorix/vpc/v1/pod_network.proto", kContentFree},
    {"quorix/vpc/v1/pod_network_service.proto", kContentFree},
    {"quorix/vpc/v1/pool.proto", {.files = 1, .messages = 5, .enums = 4}},
    {"quorix/vpc/v1/pool_service.proto", {.files = 1, .messages = 9, .services = 1, .methods = 8}},
    {"quorix/vpc/v1/route.proto", {.files = 1, .messages = 9, .enums = 2}},
    {"quorix/vpc/v1/route_service.proto", {.files = 1, .messages = 7, .services = 1, .methods = 6}},
    {"quorix/vpc/v1/route_table.proto", {.files = 1, .messages = 4, .enums = 1}},
    {"quorix/vpc/v1/route_table_service.proto",
     {.files = 1, .messages = 9, .services = 1, .methods = 8}},
    {"quorix/vpc/v1/security_group.proto", {.files = 1, .messages = 3, .enums = 1}},
    {"quorix/vpc/v1/security_group_service.proto",
     {.files = 1, .messages = 9, .services = 1, .methods = 8}},
    {"quorix/vpc/v1/security_rule.proto", {.files = 1, .messages = 6, .enums = 5}},
    {"quorix/vpc/v1/security_rule_evaluation_messages.proto", kContentFree},
    {"quorix/vpc/v1/security_rule_service.proto",
     {.files = 1, .messages = 7, .services = 1, .methods = 6}},
    {"quorix/vpc/v1/subnet.proto", {.files = 1, .messages = 9, .enums = 1}},
    {"quorix/vpc/v1/subnet_service.proto",
     {.files = 1, .messages = 9, .services = 1, .methods = 8}},
    {"quorix/vpc/v1/target_group.proto", {.files = 1, .messages = 6, .enums = 1}},
    {"quorix/vpc/v1/target_group_service.proto",
     {.files = 1, .messages = 2, .services = 1, .methods = 2}},
    {"quorix/vpc/v1alpha1/allocation.proto", {.files = 1, .messages = 9, .enums = 2}},
    {"quorix/vpc/v1alpha1/allocation_service.proto",
     {.files = 1, .messages = 7, .services = 1, .methods = 6}},
    {"quorix/vpc/v1alpha1/network.proto", {.files = 1, .messages = 4, .enums = 1}},
    {"quorix/vpc/v1alpha1/network_interface.proto", {.files = 1, .messages = 8}},
    {"quorix/vpc/v1alpha1/network_service.proto",
     {.files = 1, .messages = 4, .services = 1, .methods = 3}},
    {"quorix/vpc/v1alpha1/pool.proto", {.files = 1, .messages = 4, .enums = 3}},
    {"quorix/vpc/v1alpha1/pool_service.proto",
     {.files = 1, .messages = 4, .services = 1, .methods = 3}},
    {"quorix/vpc/v1alpha1/scope.proto", {.files = 1, .messages = 3, .enums = 2}},
    {"quorix/vpc/v1alpha1/scope_service.proto",
     {.files = 1, .messages = 4, .services = 1, .methods = 3}},
    {"quorix/vpc/v1alpha1/subnet.proto", {.files = 1, .messages = 6, .enums = 1}},
    {"quorix/vpc/v1alpha1/subnet_service.proto",
     {.files = 1, .messages = 5, .services = 1, .methods = 4}},
};
INSTANTIATE_TEST_SUITE_P(Vpc, SchemaFileCensusTest, ValuesIn(kFileCensus));

constexpr ContentFreeCase kContentFreeFiles[] = {
    {"quorix/vpc/v1/load_balancer.proto", "quorix.vpc.v1"},
    {"quorix/vpc/v1/load_balancer_service.proto", "quorix.vpc.v1"},
    {"quorix/vpc/v1/network_interface.proto", "quorix.vpc.v1"},
    {"quorix/vpc/v1/pod_network.proto", "quorix.vpc.v1"},
    {"quorix/vpc/v1/pod_network_service.proto", "quorix.vpc.v1"},
    {"quorix/vpc/v1/security_rule_evaluation_messages.proto", "quorix.vpc.v1"},
};
INSTANTIATE_TEST_SUITE_P(Vpc, SchemaContentFreeFileTest, ValuesIn(kContentFreeFiles));

constexpr FileShape kFileShapes[] = {
    {"quorix/vpc/v1/allocation.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/vpc/v1/pool.proto"},
     {"Allocation", "AllocationSpec", "IPv4PrivateAllocationSpec", "IPv4PublicAllocationSpec",
      "AllocationStatus", "AllocationDetails", "Assignment", "NetworkInterfaceAssignment",
      "LoadBalancerAssignment"},
     {"AllocationStatus.State", "NetworkInterfaceAssignment.Type"},
     {}},
    {"quorix/vpc/v1/allocation_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/allocation.proto"},
     {"GetAllocationRequest", "GetAllocationByNameRequest", "ListAllocationsRequest",
      "ListAggregatedAllocationsRequest", "ListAllocationsByPoolRequest",
      "ListAllocationsBySubnetRequest", "ListAllocationsResponse", "CreateAllocationRequest",
      "UpdateAllocationRequest", "DeleteAllocationRequest"},
     {},
     {"AllocationService"}},
    {"quorix/vpc/v1/network.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Network", "NetworkSpec", "IPv4PrivateNetworkPools", "IPv4PublicNetworkPools", "NetworkPool",
      "NetworkStatus"},
     {"NetworkStatus.State"},
     {}},
    {"quorix/vpc/v1/network_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/network.proto"},
     {"GetNetworkRequest", "GetNetworkByNameRequest", "ListNetworksRequest",
      "ListAggregatedNetworksRequest", "ListNetworksResponse", "CreateNetworkRequest",
      "CreateDefaultNetworkRequest", "UpdateNetworkRequest", "DeleteNetworkRequest"},
     {},
     {"NetworkService"}},
    {"quorix/vpc/v1/pool.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Pool", "PoolSpec", "PoolCidr", "PoolStatus", "PoolAssignment"},
     {"AddressBlockState", "IpVersion", "IpVisibility", "PoolStatus.State"},
     {}},
    {"quorix/vpc/v1/pool_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/pool.proto"},
     {"GetPoolRequest", "GetPoolByNameRequest", "ListPoolsRequest", "ListAggregatedPoolsRequest",
      "ListPoolsBySourcePoolRequest", "ListPoolsResponse", "CreatePoolRequest", "UpdatePoolRequest",
      "DeletePoolRequest"},
     {},
     {"PoolService"}},
    {"quorix/vpc/v1/route.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Route", "RouteSpec", "DestinationMatch", "NextHop", "AllocationNextHop", "RouteStatus",
      "NextHopState", "AllocationNextHopState", "DefaultEgressGatewayState"},
     {"RouteStatus.State", "RouteStatus.Type"},
     {}},
    {"quorix/vpc/v1/route_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/route.proto"},
     {"GetRouteRequest", "GetRouteByNameRequest", "ListRoutesRequest", "ListRoutesResponse",
      "CreateRouteRequest", "UpdateRouteRequest", "DeleteRouteRequest"},
     {},
     {"RouteService"}},
    {"quorix/vpc/v1/route_table.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"RouteTable", "RouteTableSpec", "RouteTableStatus", "RouteTableAssignment"},
     {"RouteTableStatus.State"},
     {}},
    {"quorix/vpc/v1/route_table_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/route_table.proto"},
     {"GetRouteTableRequest", "GetRouteTableByNameRequest", "ListRouteTablesRequest",
      "ListAggregatedRouteTablesRequest", "ListRouteTablesByNetworkRequest",
      "ListRouteTablesResponse", "CreateRouteTableRequest", "UpdateRouteTableRequest",
      "DeleteRouteTableRequest"},
     {},
     {"RouteTableService"}},
    {"quorix/vpc/v1/security_group.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"SecurityGroup", "SecurityGroupSpec", "SecurityGroupStatus"},
     {"SecurityGroupStatus.State"},
     {}},
    {"quorix/vpc/v1/security_group_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/security_group.proto"},
     {"GetSecurityGroupRequest", "GetSecurityGroupByNameRequest", "ListSecurityGroupsRequest",
      "ListAggregatedSecurityGroupsRequest", "ListSecurityGroupsByNetworkRequest",
      "ListSecurityGroupsResponse", "CreateSecurityGroupRequest", "UpdateSecurityGroupRequest",
      "DeleteSecurityGroupRequest"},
     {},
     {"SecurityGroupService"}},
    {"quorix/vpc/v1/security_rule.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"SecurityRule", "SecurityRuleSpec", "RuleIngress", "RuleEgress", "SecurityRuleStatus",
      "RuleMatchStatus"},
     {"RuleDirection", "RuleProtocol", "RuleAccessAction", "RuleType", "SecurityRuleStatus.State"},
     {}},
    {"quorix/vpc/v1/security_rule_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/security_rule.proto"},
     {"GetSecurityRuleRequest", "GetSecurityRuleByNameRequest", "ListSecurityRulesRequest",
      "ListSecurityRulesResponse", "CreateSecurityRuleRequest", "UpdateSecurityRuleRequest",
      "DeleteSecurityRuleRequest"},
     {},
     {"SecurityRuleService"}},
    {"quorix/vpc/v1/subnet.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/vpc/v1/pool.proto"},
     {"Subnet", "SubnetSpec", "IPv4PrivateSubnetPools", "IPv4PublicSubnetPools", "SubnetPool",
      "SubnetCidr", "SubnetStatus", "SubnetStatusPool", "SubnetAssociatedRouteTable"},
     {"SubnetStatus.State"},
     {}},
    {"quorix/vpc/v1/subnet_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/subnet.proto"},
     {"GetSubnetRequest", "GetSubnetByNameRequest", "ListSubnetsRequest",
      "ListAggregatedSubnetsRequest", "ListSubnetsByNetworkRequest", "ListSubnetsResponse",
      "CreateSubnetRequest", "UpdateSubnetRequest", "DeleteSubnetRequest"},
     {},
     {"SubnetService"}},
    {"quorix/vpc/v1/target_group.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"TargetGroup", "TargetGroupSpec", "Target", "ComputeInstance", "TargetGroupStatus",
      "TargetStatus"},
     {"TargetStatus.TargetState"},
     {}},
    {"quorix/vpc/v1/target_group_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/vpc/v1/target_group.proto"},
     {"GetTargetGroupRequest", "UpdateTargetGroupRequest"},
     {},
     {"TargetGroupService"}},
    {"quorix/vpc/v1alpha1/allocation.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/vpc/v1alpha1/pool.proto"},
     {"Allocation", "AllocationSpec", "IPv4PrivateAllocationSpec", "IPv4PublicAllocationSpec",
      "AllocationStatus", "AllocationDetails", "Assignment", "NetworkInterfaceAssignment",
      "LoadBalancerAssignment"},
     {"AllocationStatus.State", "NetworkInterfaceAssignment.Type"},
     {}},
    {"quorix/vpc/v1alpha1/allocation_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1alpha1/operation.proto", "quorix/vpc/v1alpha1/allocation.proto"},
     {"GetAllocationRequest", "GetAllocationByNameRequest", "ListAllocationsRequest",
      "ListAllocationsResponse", "CreateAllocationRequest", "UpdateAllocationRequest",
      "DeleteAllocationRequest"},
     {},
     {"AllocationService"}},
    {"quorix/vpc/v1alpha1/network.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Network", "NetworkSpec", "NetworkPool", "NetworkStatus"},
     {"NetworkStatus.State"},
     {}},
    {"quorix/vpc/v1alpha1/network_interface.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto"},
     {"NetworkInterfaceSpec", "IPAddress", "PublicIPAddress", "IPAlias", "NetworkInterfaceStatus",
      "IPAddressStatus", "PublicIPAddressStatus", "IPAliasesStatus"},
     {},
     {}},
    {"quorix/vpc/v1alpha1/network_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto",
      "quorix/vpc/v1alpha1/network.proto"},
     {"GetNetworkRequest", "GetNetworkByNameRequest", "ListNetworksRequest",
      "ListNetworksResponse"},
     {},
     {"NetworkService"}},
    {"quorix/vpc/v1alpha1/pool.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Pool", "PoolSpec", "PoolCidr", "PoolStatus"},
     {"PoolCidrState", "IpVersion", "PoolStatus.State"},
     {}},
    {"quorix/vpc/v1alpha1/pool_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/vpc/v1alpha1/pool.proto"},
     {"GetPoolRequest", "GetPoolByNameRequest", "ListPoolsRequest", "ListPoolsResponse"},
     {},
     {"PoolService"}},
    {"quorix/vpc/v1alpha1/scope.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Scope", "ScopeSpec", "ScopeStatus"},
     {"ScopeSpec.Type", "ScopeStatus.State"},
     {}},
    {"quorix/vpc/v1alpha1/scope_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/vpc/v1alpha1/scope.proto"},
     {"GetScopeRequest", "GetScopeByNameRequest", "ListScopesRequest", "ListScopesResponse"},
     {},
     {"ScopeService"}},
    {"quorix/vpc/v1alpha1/subnet.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/vpc/v1alpha1/pool.proto"},
     {"Subnet", "SubnetSpec", "SubnetPool", "SubnetPoolSpec", "SubnetCidr", "SubnetStatus"},
     {"SubnetStatus.State"},
     {}},
    {"quorix/vpc/v1alpha1/subnet_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto",
      "quorix/vpc/v1alpha1/subnet.proto"},
     {"GetSubnetRequest", "GetSubnetByNameRequest", "ListSubnetsRequest",
      "ListSubnetsByNetworkRequest", "ListSubnetsResponse"},
     {},
     {"SubnetService"}},
};
INSTANTIATE_TEST_SUITE_P(Vpc, SchemaFileShapeTest, ValuesIn(kFileShapes));

INSTANTIATE_TEST_SUITE_P(
    Vpc, SchemaServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.vpc.v1.AllocationService",
                    "vpc",
                    {"Get(GetAllocationRequest) Allocation",
                     "GetByName(GetAllocationByNameRequest) Allocation",
                     "List(ListAllocationsRequest) ListAllocationsResponse",
                     "ListAggregated(ListAggregatedAllocationsRequest) ListAllocationsResponse",
                     "ListByPool(ListAllocationsByPoolRequest) ListAllocationsResponse",
                     "ListBySubnet(ListAllocationsBySubnetRequest) ListAllocationsResponse",
                     "Create(CreateAllocationRequest) quorix.common.v1.Operation",
                     "Update(UpdateAllocationRequest) quorix.common.v1.Operation",
                     "Delete(DeleteAllocationRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.NetworkService",
                    "vpc",
                    {"Get(GetNetworkRequest) Network", "GetByName(GetNetworkByNameRequest) Network",
                     "List(ListNetworksRequest) ListNetworksResponse",
                     "ListAggregated(ListAggregatedNetworksRequest) ListNetworksResponse",
                     "Create(CreateNetworkRequest) quorix.common.v1.Operation",
                     "CreateDefault(CreateDefaultNetworkRequest) quorix.common.v1.Operation",
                     "Update(UpdateNetworkRequest) quorix.common.v1.Operation",
                     "Delete(DeleteNetworkRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.PoolService",
                    "vpc",
                    {"Get(GetPoolRequest) Pool", "GetByName(GetPoolByNameRequest) Pool",
                     "List(ListPoolsRequest) ListPoolsResponse",
                     "ListAggregated(ListAggregatedPoolsRequest) ListPoolsResponse",
                     "ListBySourcePool(ListPoolsBySourcePoolRequest) ListPoolsResponse",
                     "Create(CreatePoolRequest) quorix.common.v1.Operation",
                     "Update(UpdatePoolRequest) quorix.common.v1.Operation",
                     "Delete(DeletePoolRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.RouteService",
                    "vpc",
                    {"Get(GetRouteRequest) Route", "GetByName(GetRouteByNameRequest) Route",
                     "List(ListRoutesRequest) ListRoutesResponse",
                     "Create(CreateRouteRequest) quorix.common.v1.Operation",
                     "Update(UpdateRouteRequest) quorix.common.v1.Operation",
                     "Delete(DeleteRouteRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.RouteTableService",
                    "vpc",
                    {"Get(GetRouteTableRequest) RouteTable",
                     "GetByName(GetRouteTableByNameRequest) RouteTable",
                     "List(ListRouteTablesRequest) ListRouteTablesResponse",
                     "ListAggregated(ListAggregatedRouteTablesRequest) ListRouteTablesResponse",
                     "ListByNetwork(ListRouteTablesByNetworkRequest) ListRouteTablesResponse",
                     "Create(CreateRouteTableRequest) quorix.common.v1.Operation",
                     "Update(UpdateRouteTableRequest) quorix.common.v1.Operation",
                     "Delete(DeleteRouteTableRequest) quorix.common.v1.Operation"}},
        ServiceCase{
            "quorix.vpc.v1.SecurityGroupService",
            "vpc",
            {"Get(GetSecurityGroupRequest) SecurityGroup",
             "GetByName(GetSecurityGroupByNameRequest) SecurityGroup",
             "List(ListSecurityGroupsRequest) ListSecurityGroupsResponse",
             "ListAggregated(ListAggregatedSecurityGroupsRequest) ListSecurityGroupsResponse",
             "ListByNetwork(ListSecurityGroupsByNetworkRequest) ListSecurityGroupsResponse",
             "Create(CreateSecurityGroupRequest) quorix.common.v1.Operation",
             "Update(UpdateSecurityGroupRequest) quorix.common.v1.Operation",
             "Delete(DeleteSecurityGroupRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.SecurityRuleService",
                    "vpc",
                    {"Get(GetSecurityRuleRequest) SecurityRule",
                     "GetByName(GetSecurityRuleByNameRequest) SecurityRule",
                     "List(ListSecurityRulesRequest) ListSecurityRulesResponse",
                     "Create(CreateSecurityRuleRequest) quorix.common.v1.Operation",
                     "Update(UpdateSecurityRuleRequest) quorix.common.v1.Operation",
                     "Delete(DeleteSecurityRuleRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.SubnetService",
                    "vpc",
                    {"Get(GetSubnetRequest) Subnet", "GetByName(GetSubnetByNameRequest) Subnet",
                     "List(ListSubnetsRequest) ListSubnetsResponse",
                     "ListAggregated(ListAggregatedSubnetsRequest) ListSubnetsResponse",
                     "ListByNetwork(ListSubnetsByNetworkRequest) ListSubnetsResponse",
                     "Create(CreateSubnetRequest) quorix.common.v1.Operation",
                     "Update(UpdateSubnetRequest) quorix.common.v1.Operation",
                     "Delete(DeleteSubnetRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1.TargetGroupService",
                    "vpc",
                    {"Get(GetTargetGroupRequest) TargetGroup",
                     "Update(UpdateTargetGroupRequest) quorix.common.v1.Operation"}},
        ServiceCase{"quorix.vpc.v1alpha1.AllocationService",
                    "vpc",
                    {"Get(GetAllocationRequest) Allocation",
                     "GetByName(GetAllocationByNameRequest) Allocation",
                     "List(ListAllocationsRequest) ListAllocationsResponse",
                     "Create(CreateAllocationRequest) quorix.common.v1alpha1.Operation",
                     "Update(UpdateAllocationRequest) quorix.common.v1alpha1.Operation",
                     "Delete(DeleteAllocationRequest) quorix.common.v1alpha1.Operation"}},
        ServiceCase{"quorix.vpc.v1alpha1.NetworkService",
                    "vpc",
                    {"Get(GetNetworkRequest) Network", "GetByName(GetNetworkByNameRequest) Network",
                     "List(ListNetworksRequest) ListNetworksResponse"}},
        ServiceCase{"quorix.vpc.v1alpha1.PoolService",
                    "vpc",
                    {"Get(GetPoolRequest) Pool", "GetByName(GetPoolByNameRequest) Pool",
                     "List(ListPoolsRequest) ListPoolsResponse"}},
        ServiceCase{"quorix.vpc.v1alpha1.ScopeService",
                    "vpc",
                    {"Get(GetScopeRequest) Scope", "GetByName(GetScopeByNameRequest) Scope",
                     "List(ListScopesRequest) ListScopesResponse"}},
        ServiceCase{"quorix.vpc.v1alpha1.SubnetService",
                    "vpc",
                    {"Get(GetSubnetRequest) Subnet", "GetByName(GetSubnetByNameRequest) Subnet",
                     "List(ListSubnetsRequest) ListSubnetsResponse",
                     "ListByNetwork(ListSubnetsByNetworkRequest) ListSubnetsResponse"}}));

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped; no VPC message reserves a number or name.
constexpr OrderCase kDeclarationOrders[] = {
    {"quorix.vpc.v1.PoolSpec", {1, 3, 5, 4}},
    {"quorix.vpc.v1.NetworkStatus", {1, 5}},
    {"quorix.vpc.v1.SubnetSpec", {1, 2, 3, 5}},
    {"quorix.vpc.v1.SubnetPool", {2}},
    {"quorix.vpc.v1.SubnetStatus", {1, 2, 3, 5, 8, 9}},
    {"quorix.vpc.v1.AllocationDetails", {1, 2, 4, 5}},
    {"quorix.vpc.v1.SecurityRuleSpec", {1, 2, 3, 4, 5, 6}},
    {"quorix.vpc.v1.SecurityRuleStatus", {1, 4, 6, 7, 8}},
    {"quorix.vpc.v1.DefaultEgressGatewayState", {}},
    {"quorix.vpc.v1alpha1.AllocationDetails", {1, 2, 4}},
    {"quorix.vpc.v1alpha1.PublicIPAddress", {1, 3}},
    {"quorix.vpc.v1alpha1.NetworkInterfaceSpec", {1, 2, 3, 4, 6}},
    {"quorix.vpc.v1alpha1.NetworkInterfaceStatus", {1, 2, 3, 4, 6, 7, 10}},
    {"quorix.vpc.v1alpha1.IPAliasesStatus", {2}},
};
INSTANTIATE_TEST_SUITE_P(Vpc, SchemaDeclarationOrderTest, ValuesIn(kDeclarationOrders));

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr RulesCase kV1Rules[] = {
    {"quorix.vpc.v1.Network.metadata", "parent vrid project"},
    {"quorix.vpc.v1.NetworkSpec.ipv4_private_pools", "NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.NetworkSpec.ipv4_public_pools", "NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.NetworkPool.id", "required; vrid vpcpool"},
    {"quorix.vpc.v1.NetworkStatus.default_route_table_id", "vrid vpcroutetable"},
    {"quorix.vpc.v1.CreateNetworkRequest.spec", ""},
    {"quorix.vpc.v1.DeleteNetworkRequest.id", "required; vrid vpcnetwork"},
    {"quorix.vpc.v1.PoolSpec.source_pool_id", "IMMUTABLE; vrid vpcpool"},
    {"quorix.vpc.v1.PoolSpec.version", "required; IMMUTABLE"},
    {"quorix.vpc.v1.PoolSpec.visibility", "required; IMMUTABLE"},
    {"quorix.vpc.v1.PoolCidr.state", "NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.PoolCidr.max_mask_length", "int64 {lte: 128 gte: 0}; NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.PoolStatus.scope_id", "vrid vpcscope"},
    {"quorix.vpc.v1.PoolAssignment.subnets", "vrid vpcsubnet"},
    {"quorix.vpc.v1.ListPoolsBySourcePoolRequest.pool_id", "required; vrid vpcpool"},
    {"quorix.vpc.v1.CreatePoolRequest.spec", "required"},
    {"quorix.vpc.v1.SubnetSpec.network_id", "required; vrid vpcnetwork"},
    {"quorix.vpc.v1.SubnetSpec.route_table_id", "vrid vpcroutetable"},
    {"quorix.vpc.v1.SubnetCidr.cidr", "rule string.valid_cidr; rule string.ip_empty; required"},
    {"quorix.vpc.v1.SubnetStatus.ipv4_private_cidrs", "deprecated"},
    {"quorix.vpc.v1.SubnetStatus.ipv4_private_pools", ""},
    {"quorix.vpc.v1.DeleteSubnetRequest.id", "vrid vpcsubnet"},
    {"quorix.vpc.v1.IPv4PrivateAllocationSpec.cidr", "rule string.valid_cidr; IMMUTABLE"},
    {"quorix.vpc.v1.IPv4PublicAllocationSpec.subnet_id", "vrid vpcsubnet"},
    {"quorix.vpc.v1.AllocationDetails.subnet_id", "vrid vpcsubnet"},
    {"quorix.vpc.v1.NetworkInterfaceAssignment.instance_id", "vrid computeinstance"},
    {"quorix.vpc.v1.LoadBalancerAssignment.id", "vrid vpcloadbalancer"},
    {"quorix.vpc.v1.ListAllocationsBySubnetRequest.subnet_id", "required; vrid vpcsubnet"},
    {"quorix.vpc.v1.RouteTableSpec.network_id", "required; IMMUTABLE; vrid vpcnetwork"},
    {"quorix.vpc.v1.Route.metadata", "parent vrid vpcroutetable"},
    {"quorix.vpc.v1.RouteSpec.description", ""},
    {"quorix.vpc.v1.RouteSpec.destination", "required; IMMUTABLE"},
    {"quorix.vpc.v1.RouteSpec.next_hop", "required; IMMUTABLE"},
    {"quorix.vpc.v1.DestinationMatch.cidr", "rule string.valid_cidr; required; IMMUTABLE"},
    {"quorix.vpc.v1.AllocationNextHop.id", "required; vrid vpcallocation"},
    {"quorix.vpc.v1.GetRouteByNameRequest.parent_id", "required; vrid vpcroutetable"},
    {"quorix.vpc.v1.CreateRouteRequest.metadata",
     "rule metadata_name; required; parent vrid vpcroutetable"},
    {"quorix.vpc.v1.SecurityGroupSpec.network_id", "required; IMMUTABLE; vrid vpcnetwork"},
    {"quorix.vpc.v1.SecurityRule.metadata", "parent vrid vpcsecuritygroup"},
    {"quorix.vpc.v1.SecurityRuleSpec.access", "required; IMMUTABLE"},
    {"quorix.vpc.v1.SecurityRuleSpec.priority",
     "int32 {lte: 1000 gte: 0}; IMMUTABLE; NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.SecurityRuleSpec.protocol", "required; IMMUTABLE"},
    {"quorix.vpc.v1.SecurityRuleSpec.ingress", "IMMUTABLE"},
    {"quorix.vpc.v1.SecurityRuleSpec.egress", "IMMUTABLE"},
    {"quorix.vpc.v1.SecurityRuleSpec.type", "IMMUTABLE; NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.RuleIngress.source_security_group_id", "vrid vpcsecuritygroup"},
    {"quorix.vpc.v1.RuleIngress.source_cidrs", "at most 8 items; each: rule string.valid_cidr"},
    {"quorix.vpc.v1.RuleIngress.destination_ports",
     "at most 8 items; each: int32 {lte: 65535 gte: 1}"},
    {"quorix.vpc.v1.RuleEgress.destination_ports",
     "at most 8 items; each: int32 {lte: 65535 gte: 1}"},
    {"quorix.vpc.v1.RuleMatchStatus.security_group_id", "vrid vpcsecuritygroup"},
    {"quorix.vpc.v1.GetSecurityRuleByNameRequest.parent_id", "required; vrid vpcsecuritygroup"},
    {"quorix.vpc.v1.ComputeInstance.id", "required; vrid computeinstance"},
    {"quorix.vpc.v1.ComputeInstance.network_interface_name", "NON_EMPTY_DEFAULT"},
    {"quorix.vpc.v1.TargetGroupStatus.load_balancer_ids", "vrid vpcloadbalancer"},
    {"quorix.vpc.v1.TargetStatus.compute_instance_id", "vrid computeinstance"},
    {"quorix.vpc.v1.GetTargetGroupRequest.id", "required; vrid vpctargetgroup"},
    {"quorix.vpc.v1.UpdateTargetGroupRequest.metadata", "rule metadata_name; parent vrid project"},
    {"quorix.vpc.v1.UpdateTargetGroupRequest.spec", ""},
};
INSTANTIATE_TEST_SUITE_P(VpcV1, SchemaFieldRulesTest, ValuesIn(kV1Rules));

constexpr RulesCase kV1alpha1Rules[] = {
    {"quorix.vpc.v1alpha1.AllocationSpec.ipv4_private", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.vpc.v1alpha1.AllocationSpec.ipv4_public", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.vpc.v1alpha1.IPv4PrivateAllocationSpec.cidr", "rule string.valid_cidr; IMMUTABLE"},
    {"quorix.vpc.v1alpha1.IPv4PrivateAllocationSpec.subnet_id", "IMMUTABLE; vrid vpcsubnet"},
    {"quorix.vpc.v1alpha1.IPv4PrivateAllocationSpec.pool_id", "IMMUTABLE; vrid vpcpool"},
    {"quorix.vpc.v1alpha1.IPv4PublicAllocationSpec.pool_id", "IMMUTABLE; vrid vpcpool"},
    {"quorix.vpc.v1alpha1.CreateAllocationRequest.metadata",
     "rule metadata_name; required; parent vrid project"},
    {"quorix.vpc.v1alpha1.UpdateAllocationRequest.metadata",
     "rule metadata_name; parent vrid project"},
    {"quorix.vpc.v1alpha1.ListAllocationsRequest.filter", ""},
    {"quorix.vpc.v1alpha1.NetworkPool.pool_id", "required; vrid vpcpool"},
    {"quorix.vpc.v1alpha1.NetworkStatus.scope_id", "vrid vpcscope"},
    {"quorix.vpc.v1alpha1.NetworkInterfaceSpec.subnet_id", "IMMUTABLE; vrid vpcsubnet"},
    {"quorix.vpc.v1alpha1.NetworkInterfaceSpec.name",
     "required; string {min_len: 1 max_len: 60 pattern: \"^[0-9a-z][0-9a-z-]*$\"}"},
    {"quorix.vpc.v1alpha1.NetworkInterfaceSpec.ip_address", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.vpc.v1alpha1.NetworkInterfaceSpec.public_ip_address", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.vpc.v1alpha1.IPAlias.allocation_id", "required; vrid vpcallocation"},
    {"quorix.vpc.v1alpha1.NetworkInterfaceStatus.subnet_id", "vrid vpcsubnet"},
    {"quorix.vpc.v1alpha1.PoolSpec.source_scope_id", "IMMUTABLE; vrid vpcscope"},
    {"quorix.vpc.v1alpha1.PoolSpec.version", "required; IMMUTABLE"},
    {"quorix.vpc.v1alpha1.PoolCidr.state", "required"},
    {"quorix.vpc.v1alpha1.PoolCidr.allowed_mask", "required; int64 {lte: 128 gte: 0}"},
    {"quorix.vpc.v1alpha1.ScopeSpec.type", "required"},
    {"quorix.vpc.v1alpha1.ScopeStatus.state", ""},
    {"quorix.vpc.v1alpha1.SubnetSpec.pools", "required"},
    {"quorix.vpc.v1alpha1.SubnetSpec.enable_egress_nat", ""},
    {"quorix.vpc.v1alpha1.SubnetPool.pool_id", "vrid vpcpool"},
    {"quorix.vpc.v1alpha1.SubnetPoolSpec.version", "required"},
    {"quorix.vpc.v1alpha1.SubnetCidr.allowed_mask", "required; int64 {lte: 128 gte: 0}"},
    {"quorix.vpc.v1alpha1.ListSubnetsByNetworkRequest.network_id", "required; vrid vpcnetwork"},
};
INSTANTIATE_TEST_SUITE_P(VpcV1alpha1, SchemaFieldRulesTest, ValuesIn(kV1alpha1Rules));

TEST(VpcSchemaTest, NoReservationsNoMapsNoOptionalsNoCustomJsonNames) {
  for (const char* package : kPackages) {
    SCOPED_TRACE(package);
    ExpectPlainMessages(package);
  }
}

// Every oneof of the two packages: whether exactly one member must be set, its behaviour,
// and its members with their types.
TEST(VpcSchemaTest, Oneofs) {
  std::map<std::string, std::string> got;
  for (const char* package : kPackages) {
    for (const pb::OneofDescriptor* oneof : OneofsOfPackage(package)) {
      got[oneof->full_name()] = OneofText(*oneof, /*member_types=*/true);
    }
  }
  EXPECT_EQ(
      got,
      (std::map<std::string, std::string>{
          {"quorix.vpc.v1.AllocationSpec.ip_spec",
           "required: ipv4_private IPv4PrivateAllocationSpec ipv4_public IPv4PublicAllocationSpec"},
          {"quorix.vpc.v1.IPv4PrivateAllocationSpec.pool",
           "required: subnet_id string pool_id string"},
          {"quorix.vpc.v1.IPv4PublicAllocationSpec.pool",
           "required: subnet_id string pool_id string"},
          {"quorix.vpc.v1.Assignment.type",
           "optional: network_interface NetworkInterfaceAssignment load_balancer "
           "LoadBalancerAssignment"},
          {"quorix.vpc.v1.NextHop.next_hop",
           "required: allocation AllocationNextHop default_egress_gateway bool"},
          {"quorix.vpc.v1.NextHopState.next_hop",
           "optional: allocation AllocationNextHopState default_egress_gateway "
           "DefaultEgressGatewayState"},
          {"quorix.vpc.v1.SecurityRuleSpec.match",
           "required IMMUTABLE: ingress RuleIngress egress RuleEgress"},
          {"quorix.vpc.v1.Target.target", "required: compute_instance ComputeInstance"},
          {"quorix.vpc.v1alpha1.AllocationSpec.ip_spec",
           "required: ipv4_private IPv4PrivateAllocationSpec ipv4_public IPv4PublicAllocationSpec"},
          {"quorix.vpc.v1alpha1.IPv4PrivateAllocationSpec.pool",
           "required: subnet_id string pool_id string"},
          {"quorix.vpc.v1alpha1.Assignment.type",
           "optional: network_interface NetworkInterfaceAssignment load_balancer "
           "LoadBalancerAssignment"},
          {"quorix.vpc.v1alpha1.PublicIPAddress.allocation", "optional: allocation_id string"},
          {"quorix.vpc.v1alpha1.PoolSpec.source",
           "required: source_pool_id string source_scope_id string"},
          {"quorix.vpc.v1alpha1.SubnetPool.pool", "required: spec SubnetPoolSpec pool_id string"},
      }));
}

constexpr std::string_view kMetadataNameMessage =
    "'name' must start with a letter or digit, allow '-', '_', '.', '/', and have a length "
    "between 2 and 255 characters.";
constexpr std::string_view kMetadataNameExpression =
    "this.name.matches('^[a-zA-Z0-9][-_./a-zA-Z0-9]{1,254}$')";

// The name rule stands on the metadata of exactly the create and update requests: every
// one of v1 (the target group's update included) and the alpha allocation's. Creations
// require the metadata, updates do not.
TEST(VpcSchemaTest, MetadataNameRuleOnEveryCreateAndUpdate) {
  std::set<std::string> carriers;
  for (const char* package : kPackages) {
    for (const pb::FieldDescriptor* field : FieldsOfPackage(package)) {
      const pb::Descriptor* message = field->containing_type();
      const buf::validate::FieldRules& rules = field->options().GetExtension(buf::validate::field);
      for (const buf::validate::Rule& rule : rules.cel()) {
        if (rule.id() != "metadata_name") continue;
        carriers.insert(message->full_name());
        EXPECT_EQ(field->name(), "metadata");
        EXPECT_EQ(rule.message(), kMetadataNameMessage);
        EXPECT_EQ(rule.expression(), kMetadataNameExpression);
        EXPECT_EQ(rules.required(), message->name().starts_with("Create")) << message->full_name();
      }
    }
  }
  std::set<std::string> want;
  for (const char* resource : {"Network", "Pool", "Subnet", "Allocation", "RouteTable", "Route",
                               "SecurityGroup", "SecurityRule"}) {
    want.insert(std::string("quorix.vpc.v1.Create") + resource + "Request");
    want.insert(std::string("quorix.vpc.v1.Update") + resource + "Request");
  }
  want.insert("quorix.vpc.v1.CreateDefaultNetworkRequest");
  want.insert("quorix.vpc.v1.UpdateTargetGroupRequest");
  want.insert("quorix.vpc.v1alpha1.CreateAllocationRequest");
  want.insert("quorix.vpc.v1alpha1.UpdateAllocationRequest");
  EXPECT_EQ(carriers, want);
}

// The three forms of the address rule, and which field carries which. The pool form does
// not admit a single address, the subnet form does, the allocation form is IPv4 only.
constexpr std::string_view kPoolCidr =
    "this == '' || this.matches('^/([0-9]|[1-9][0-9]|1[0-2][0-8])$') || this.isIpPrefix(true)";
constexpr std::string_view kSubnetCidr =
    "this == '' || this.matches('^/([0-9]|[1-9][0-9]|1[0-2][0-8])$') || this.isIp() || "
    "this.isIpPrefix(true)";
constexpr std::string_view kAllocationCidr =
    "this == '' || this.matches('^/([0-9]|[1-2][0-9]|3[0-2])$') || this.isIp(4) || "
    "this.isIpPrefix(4, true)";
constexpr std::string_view kAddressMessage = "value must be a valid IP address, CIDR or mask";

TEST(VpcSchemaTest, AddressRules) {
  const std::string ip_empty =
      Cel("string.ip_empty", "value is empty, which is not a valid IP address", "this != ''");
  const std::string prefix =
      Cel("string.valid_cidr", "value must be a valid CIDR", "this.isIpPrefix(true)");
  std::map<std::string, std::vector<std::string>> want = {
      {"quorix.vpc.v1.PoolCidr.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kPoolCidr), ip_empty}},
      {"quorix.vpc.v1.SubnetCidr.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kSubnetCidr), ip_empty}},
      {"quorix.vpc.v1.IPv4PrivateAllocationSpec.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kAllocationCidr)}},
      {"quorix.vpc.v1.IPv4PublicAllocationSpec.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kAllocationCidr)}},
      {"quorix.vpc.v1.DestinationMatch.cidr",
       {Cel("string.valid_cidr", "destination.cidr must be a valid and specified CIDR",
            "this.isIpPrefix(true)")}},
      {"quorix.vpc.v1.RuleIngress.source_cidrs", {prefix}},
      {"quorix.vpc.v1.RuleEgress.destination_cidrs", {prefix}},
      {"quorix.vpc.v1alpha1.PoolCidr.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kPoolCidr), ip_empty}},
      {"quorix.vpc.v1alpha1.SubnetCidr.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kSubnetCidr), ip_empty}},
      {"quorix.vpc.v1alpha1.IPv4PrivateAllocationSpec.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kAllocationCidr)}},
      {"quorix.vpc.v1alpha1.IPv4PublicAllocationSpec.cidr",
       {Cel("string.valid_cidr", kAddressMessage, kAllocationCidr)}},
  };
  std::map<std::string, std::vector<std::string>> got;
  for (const char* package : kPackages) {
    for (const pb::FieldDescriptor* field : FieldsOfPackage(package)) {
      std::vector<std::string> rules = CelRules(*field);
      std::erase_if(rules, [](const std::string& r) { return r.starts_with("metadata_name"); });
      if (!rules.empty()) got[field->full_name()] = rules;
    }
  }
  EXPECT_EQ(got, want);
}

// The bare-mask patterns are kept exactly as the schema has them, odd as they are: the
// 0 to 128 form leaves out /109 and /119, and neither form admits a leading zero.
TEST(VpcSchemaTest, BareMaskPatternsAsWritten) {
  const RE2 wide("^/([0-9]|[1-9][0-9]|1[0-2][0-8])$");
  for (const char* mask : {"/0", "/9", "/24", "/99", "/100", "/108", "/110", "/120", "/128"}) {
    EXPECT_TRUE(RE2::PartialMatch(mask, wide)) << mask;
  }
  for (const char* mask : {"/109", "/119", "/129", "/024", "/", "24"}) {
    EXPECT_FALSE(RE2::PartialMatch(mask, wide)) << mask;
  }
  const RE2 ipv4("^/([0-9]|[1-2][0-9]|3[0-2])$");
  for (const char* mask : {"/0", "/9", "/24", "/32"})
    EXPECT_TRUE(RE2::PartialMatch(mask, ipv4)) << mask;
  for (const char* mask : {"/33", "/05", "/07"})
    EXPECT_FALSE(RE2::PartialMatch(mask, ipv4)) << mask;
  EXPECT_THAT(std::string(kPoolCidr), ::testing::HasSubstr(wide.pattern()));
  EXPECT_THAT(std::string(kSubnetCidr), ::testing::HasSubstr(wide.pattern()));
  EXPECT_THAT(std::string(kAllocationCidr), ::testing::HasSubstr(ipv4.pattern()));
}

TEST(VpcSchemaTest, EnumsInDeclarationOrder) {
  // READY is declared second but numbered 10.
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.RouteTableStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "READY=10", "CREATING=1", "RECONCILING=2",
                          "DELETING=3", "FAILED=4"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.RouteStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "READY=10"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.RouteStatus.Type"),
              ElementsAre("TYPE_UNSPECIFIED=0", "STATIC=1", "REDISTRIBUTED=2"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.SecurityGroupStatus.State"),
              ElementsAre("STATE_UNSPECIFIED=0", "READY=2"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.AddressBlockState"),
              ElementsAre("STATE_UNSPECIFIED=0", "AVAILABLE=1", "DISABLED=2"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.IpVisibility"),
              ElementsAre("IP_VISIBILITY_UNSPECIFIED=0", "PRIVATE=1", "PUBLIC=2"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.RuleProtocol"),
              ElementsAre("PROTOCOL_UNSPECIFIED=0", "ANY=1", "TCP=2", "UDP=3", "ICMP=4"));
  EXPECT_THAT(
      ValuesOf("quorix.vpc.v1.AllocationStatus.State"),
      ElementsAre("STATE_UNSPECIFIED=0", "CREATING=1", "ALLOCATED=2", "ASSIGNED=3", "DELETING=4"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1.TargetStatus.TargetState"),
              ElementsAre("TARGET_STATE_UNSPECIFIED=0", "READY=1", "DISABLED=2", "DELETED=3"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1alpha1.PoolCidrState"),
              ElementsAre("STATE_UNSPECIFIED=0", "AVAILABLE=1", "DISABLED=2"));
  EXPECT_THAT(ValuesOf("quorix.vpc.v1alpha1.ScopeSpec.Type"),
              ElementsAre("SCOPE_TYPE_UNSPECIFIED=0", "PUBLIC=1", "PRIVATE=2"));
}

// The legacy descriptor paths of two enums: enum 0 of message 5 of network.proto, and
// enum 0 of message 3 of the alpha pool.proto.
TEST(VpcSchemaTest, IndexPaths) {
  const pb::EnumDescriptor* network_state =
      Pool().FindEnumTypeByName("quorix.vpc.v1.NetworkStatus.State");
  ASSERT_NE(network_state, nullptr);
  EXPECT_EQ(network_state->index(), 0);
  EXPECT_EQ(network_state->containing_type()->index(), 5);
  const pb::EnumDescriptor* pool_state =
      Pool().FindEnumTypeByName("quorix.vpc.v1alpha1.PoolStatus.State");
  ASSERT_NE(pool_state, nullptr);
  EXPECT_EQ(pool_state->index(), 0);
  EXPECT_EQ(pool_state->containing_type()->index(), 3);
}

TEST(VpcSchemaTest, DeprecatedSubnetCidrLists) {
  for (const auto& [field, replacement] :
       {std::pair{"quorix.vpc.v1.SubnetStatus.ipv4_private_cidrs", "ipv4_private_pools"},
        std::pair{"quorix.vpc.v1.SubnetStatus.ipv4_public_cidrs", "ipv4_public_pools"}}) {
    SCOPED_TRACE(field);
    const pb::FieldDescriptor* f = Field(field);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->options().deprecated());
    const quorix::DeprecationDetails& details =
        f->options().GetExtension(quorix::field_deprecation_details);
    EXPECT_EQ(details.effective_at(), "2027-02-01");
    EXPECT_EQ(details.description(), "Use `" + std::string(replacement) + ".cidrs` instead.");
    EXPECT_EQ(details.description_cli(), "");
  }
  // Nothing else of either package is deprecated.
  int deprecated = 0;
  for (const char* package : kPackages) {
    for (const pb::FieldDescriptor* field : FieldsOfPackage(package)) {
      deprecated += field->options().deprecated();
    }
  }
  EXPECT_EQ(deprecated, 2);
}

// No VPC message holds a sensitive field, a token, an Any or a status, directly or below:
// all of them are logged as they are.
TEST(VpcSchemaTest, NoMessageHasASanitizer) {
  for (const char* package : kPackages) {
    int messages = 0;
    EXPECT_THAT(SanitizedMessages(package, &messages), IsEmpty()) << package;
    EXPECT_GT(messages, 0) << package;
  }
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
