// The generated typed clients of the container registry API against the layer's method
// tables, their endpoint label and the accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/services/quorix/registry/services.h"
#include "vosdk/services/quorix/registry/v1/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

// Artifacts are read, listed and deleted only; their list fills only a registry's ID.
constexpr ServiceTable kRegistryV1[] = {
    {"ArtifactService",
     "Delete (O), Filter, Get, GetOperation, List (P: registry), ListOperations"},
    {"RegistryService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, Update (R, O)"},
};

TEST(RegistryClientsTest, ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kRegistryV1, registry::v1::Methods(), "quorix.registry.v1");
  EXPECT_EQ(registry::v1::Methods().size(), 15u);
  ExpectPaths(registry::v1::Methods(), "quorix.common.v1");
  ExpectEndpointLabel(registry::v1::Methods(), "registry");
}

TEST(RegistryClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.Registry().sdk(), sdk);
  EXPECT_NE(root.Registry().V1().Artifact(), nullptr);
  EXPECT_NE(root.Registry().V1().Registry(), nullptr);
}

}  // namespace
}  // namespace vosdk::services::clients_testing
