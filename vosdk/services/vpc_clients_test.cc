// The generated typed clients of the VPC API against the layer's method tables: every
// operation of every client with its marks and the kinds its fill accepts, the method
// paths, the endpoint labels and the accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/vpc/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

// VPC v1: nine services, 89 operations. Parent fills of routes and security rules take
// only IDs of their own parents' kinds; the by-pool, by-subnet and by-network lists fill
// nothing.
constexpr ServiceTable kVpcV1[] = {
    {"AllocationService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListAggregated (P: project), ListByPool, ListBySubnet, ListOperations, "
     "Update (R, O)"},
    {"NetworkService",
     "Create (M, O: project), CreateDefault (M, O: project), Delete (O), Filter, Get, "
     "GetByName (P: project), GetOperation, List (P: project), ListAggregated (P: project), "
     "ListOperations, Update (R, O)"},
    {"PoolService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListAggregated (P: project), ListBySourcePool, ListOperations, "
     "Update (R, O)"},
    {"RouteService",
     "Create (M, O: vpcroutetable), Delete (O), Filter, Get, GetByName (P: vpcroutetable), "
     "GetOperation, List (P: vpcroutetable), ListOperations, Update (R, O)"},
    {"RouteTableService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListAggregated (P: project), ListByNetwork, ListOperations, "
     "Update (R, O)"},
    {"SecurityGroupService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListAggregated (P: project), ListByNetwork, ListOperations, "
     "Update (R, O)"},
    {"SecurityRuleService",
     "Create (M, O: vpcsecuritygroup), Delete (O), Filter, Get, GetByName (P: vpcsecuritygroup), "
     "GetOperation, List (P: vpcsecuritygroup), ListOperations, Update (R, O)"},
    {"SubnetService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListAggregated (P: project), ListByNetwork, ListOperations, "
     "Update (R, O)"},
    {"TargetGroupService", "Get, GetOperation, ListOperations, Update (R, O)"},
};

// VPC v1alpha1: only the allocation service changes anything, and wraps alpha operations.
constexpr ServiceTable kVpcV1alpha1[] = {
    {"AllocationService",
     "Create (M, A: project), Delete (A), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListOperations, Update (R, A)"},
    {"NetworkService", "Filter, Get, GetByName (P: project), List (P: project)"},
    {"PoolService", "Filter, Get, GetByName (P: project), List (P: project)"},
    {"ScopeService", "Filter, Get, GetByName (P: project), List (P: project)"},
    {"SubnetService", "Filter, Get, GetByName (P: project), List (P: project), ListByNetwork"},
};

TEST(VpcClientsTest, V1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kVpcV1, vpc::v1::Methods(), "quorix.vpc.v1");
  EXPECT_EQ(vpc::v1::Methods().size(), 89u);
  ExpectPaths(vpc::v1::Methods(), "quorix.common.v1");
}

TEST(VpcClientsTest, V1alpha1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kVpcV1alpha1, vpc::v1alpha1::Methods(), "quorix.vpc.v1alpha1");
  EXPECT_EQ(vpc::v1alpha1::Methods().size(), 26u);
  ExpectPaths(vpc::v1alpha1::Methods(), "quorix.common.v1alpha1");
}

TEST(VpcClientsTest, EveryServiceIsRegisteredWithItsLabel) {
  ExpectEndpointLabel(vpc::v1::Methods(), "vpc");
  ExpectEndpointLabel(vpc::v1alpha1::Methods(), "vpc");
}

TEST(VpcClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.VPC().sdk(), sdk);
  EXPECT_EQ(root.VPC().V1().sdk(), sdk);
  EXPECT_EQ(root.VPC().V1Alpha1().sdk(), sdk);
  vpc::v1::Services v1 = root.VPC().V1();
  for (bool made :
       {v1.Allocation() != nullptr, v1.Network() != nullptr, v1.Pool() != nullptr,
        v1.Route() != nullptr, v1.RouteTable() != nullptr, v1.SecurityGroup() != nullptr,
        v1.SecurityRule() != nullptr, v1.Subnet() != nullptr, v1.TargetGroup() != nullptr}) {
    EXPECT_TRUE(made);
  }
  vpc::v1alpha1::Services alpha = root.VPC().V1Alpha1();
  for (bool made : {alpha.Allocation() != nullptr, alpha.Network() != nullptr,
                    alpha.Pool() != nullptr, alpha.Scope() != nullptr, alpha.Subnet() != nullptr}) {
    EXPECT_TRUE(made);
  }
  EXPECT_NE(v1.Network(), v1.Network()) << "a new client every time";
}

}  // namespace
}  // namespace vosdk::services::clients_testing
