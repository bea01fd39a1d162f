// The generated typed clients of the managed Kubernetes API against the layer's method
// tables: every operation with its marks and the kinds its fill accepts, the method paths,
// the endpoint labels and the accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/services/quorix/de8v/services.h"
#include "vosdk/services/quorix/de8v/v1/services.h"
#include "vosdk/services/quorix/de8v/v1alpha1/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

// The v1 look-ups by name take the common request (any kind); PreflightCheck fills the
// metadata with a cluster although its request's metadata names no kind.
constexpr ServiceTable kDe8vV1[] = {
    {"ClusterService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListControlPlaneVersions, ListOperations, Update (R, O)"},
    {"NodeGroupService",
     "Create (M, O: mk8scluster), Delete (O), Filter, Get, GetByName (P), GetCompatibilityMatrix, "
     "GetOperation, List (P: mk8scluster), ListOperations, PreflightCheck (M: mk8scluster), "
     "Update (R, O), Upgrade (O)"},
};

// The alpha clients wrap alpha operations and take their own by-name requests.
constexpr ServiceTable kDe8vV1alpha1[] = {
    {"ClusterService",
     "Create (M, A: project), Delete (A), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListControlPlaneVersions, ListOperations, Update (R, A)"},
    {"NodeGroupService",
     "Create (M, A: mk8scluster), Delete (A), Filter, Get, GetByName (P: mk8scluster), "
     "GetOperation, List (P: mk8scluster), ListOperations, Update (R, A), Upgrade (A)"},
};

TEST(De8vClientsTest, V1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kDe8vV1, de8v::v1::Methods(), "quorix.de8v.v1");
  EXPECT_EQ(de8v::v1::Methods().size(), 22u);
  ExpectPaths(de8v::v1::Methods(), "quorix.common.v1");
}

TEST(De8vClientsTest, V1alpha1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kDe8vV1alpha1, de8v::v1alpha1::Methods(), "quorix.de8v.v1alpha1");
  EXPECT_EQ(de8v::v1alpha1::Methods().size(), 20u);
  ExpectPaths(de8v::v1alpha1::Methods(), "quorix.common.v1alpha1");
}

TEST(De8vClientsTest, EveryServiceIsRegisteredWithItsLabel) {
  ExpectEndpointLabel(de8v::v1::Methods(), "de8v");
  ExpectEndpointLabel(de8v::v1alpha1::Methods(), "de8v");
}

TEST(De8vClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.DE8V().sdk(), sdk);
  EXPECT_NE(root.DE8V().V1().Cluster(), nullptr);
  EXPECT_NE(root.DE8V().V1().NodeGroup(), nullptr);
  EXPECT_NE(root.DE8V().V1Alpha1().Cluster(), nullptr);
  EXPECT_NE(root.DE8V().V1Alpha1().NodeGroup(), nullptr);
}

}  // namespace
}  // namespace vosdk::services::clients_testing
