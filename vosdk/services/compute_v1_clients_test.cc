// The generated typed clients of the compute, AI and example compute APIs against the
// layer's method tables: every client operation with its marks and the kinds a fill
// accepts, the method path it calls, the endpoint label of each service, and the
// accessors from the root, the empty compute v2 group included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/services/quorix/ai/services.h"
#include "vosdk/services/quorix/ai/v1/services.h"
#include "vosdk/services/quorix/compute/services.h"
#include "vosdk/services/quorix/compute/v1/services.h"
#include "vosdk/services/quorix/compute/v2/services.h"
#include "vosdk/services/quorix/example/compute/services.h"
#include "vosdk/services/quorix/example/compute/v1alpha1/services.h"
#include "vosdk/services/quorix/example/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

// The resource services share one pattern; ListOperationsByParent is a plain call whose
// parent is sent as given, and look-ups by name take the common request of any parent.
constexpr ServiceTable kComputeV1[] = {
    {"DiskService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, ListOperationsByParent, Update (R, O)"},
    {"DiskSnapshotService",
     "Create (M, O: tenant, project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: tenant, project), ListByDisk, ListOperations, Update (R, O)"},
    {"FilesystemService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, ListOperationsByParent, Update (R, O)"},
    {"GpuClusterService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, ListOperationsByParent, Update (R, O)"},
    {"ImageService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetLatestByFamily, "
     "GetOperation, List (P: project), ListOperations, ListOperationsByParent, ListPublic, "
     "Update (R, O)"},
    {"InstanceService",
     "BatchGet, Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListInstancesByNVLInstanceGroup, ListOperations, "
     "ListOperationsByParent, Start (O), Stop (O), Update (R, O)"},
    {"MaintenanceService", "GetByInstance, ListActive"},
    {"NodeService", "SetUnhealthy"},
    {"NVLInstanceGroupService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, Update (R, O)"},
    {"PlatformService", "Filter, GetByName (P), List (P: project)"},
};

// The Duzezo look-up by name takes the common request (any parent); the endpoint and job
// look-ups have requests of their own whose parent is a project.
constexpr ServiceTable kAiV1[] = {
    {"DuzezoService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListOperations, Restart (O), Stop (O)"},
    {"EndpointService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListOperations, Restart (O), Start (O), Stop (O)"},
    {"JobService",
     "Cancel (O), Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), "
     "GetOperation, List (P: project), ListOperations, Restart (O)"},
};

// The example renames most instance operations, fills List and ListAggregated for any
// parent but not ListInstanceIDs, and has no operation for NotInCLI.
constexpr ServiceTable kExampleComputeV1Alpha1[] = {
    {"CLIDisabledService", "Get"},
    {"DeprecatedService", "Get, GetDeprecated"},
    {"InstanceService",
     "ByInstanceName via GetByInstanceName, ByName (P) via GetByName, "
     "CreateInstance (M, O: testresource) via Create, DeleteInstance (O) via Delete, Filter, "
     "GetDeprecated, GetInstance via Get, GetOperation, InstanceSecret via GetSecret, "
     "List (P), ListAggregated (P), ListInstanceIDs, ListOperations, Start (O), "
     "UpdateInstance (R, O) via Update"},
    {"ReflectionsService", "Public"},
};

TEST(ComputeClientsTest, ComputeV1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kComputeV1, compute::v1::Methods(), "quorix.compute.v1");
  EXPECT_EQ(compute::v1::Methods().size(), 81u);
  ExpectPaths(compute::v1::Methods(), "quorix.common.v1");
  ExpectEndpointLabel(compute::v1::Methods(), "compute");
}

TEST(ComputeClientsTest, AiV1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kAiV1, ai::v1::Methods(), "quorix.ai.v1");
  EXPECT_EQ(ai::v1::Methods().size(), 31u);
  ExpectPaths(ai::v1::Methods(), "quorix.common.v1");
  ExpectEndpointLabel(ai::v1::Methods(), "apps.msp");
}

TEST(ComputeClientsTest, ExampleComputeClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kExampleComputeV1Alpha1, example::compute::v1alpha1::Methods(),
              "quorix.example.compute.v1alpha1");
  EXPECT_EQ(example::compute::v1alpha1::Methods().size(), 19u);
  ExpectPaths(example::compute::v1alpha1::Methods(), "quorix.common.v1");
  ExpectEndpointLabel(example::compute::v1alpha1::Methods(), "example");
  for (const client::Method& m : example::compute::v1alpha1::Methods()) {
    EXPECT_FALSE(m.path.ends_with("/NotInCLI")) << m.name;
  }
}

TEST(ComputeClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.Compute().V1().sdk(), sdk);
  EXPECT_NE(root.Compute().V1().Disk(), nullptr);
  EXPECT_NE(root.Compute().V1().DiskSnapshot(), nullptr);
  EXPECT_NE(root.Compute().V1().Filesystem(), nullptr);
  EXPECT_NE(root.Compute().V1().GpuCluster(), nullptr);
  EXPECT_NE(root.Compute().V1().Image(), nullptr);
  EXPECT_NE(root.Compute().V1().Instance(), nullptr);
  EXPECT_NE(root.Compute().V1().Maintenance(), nullptr);
  EXPECT_NE(root.Compute().V1().Node(), nullptr);
  EXPECT_NE(root.Compute().V1().NVLInstanceGroup(), nullptr);
  EXPECT_NE(root.Compute().V1().Platform(), nullptr);
  // The compute v2 API has no services, and its group still hands the SDK down.
  EXPECT_EQ(root.Compute().V2().sdk(), sdk);
  EXPECT_EQ(root.Ai().V1().sdk(), sdk);
  EXPECT_NE(root.Ai().V1().Duzezo(), nullptr);
  EXPECT_NE(root.Ai().V1().Endpoint(), nullptr);
  EXPECT_NE(root.Ai().V1().Job(), nullptr);
  EXPECT_EQ(root.Example().Compute().V1Alpha1().sdk(), sdk);
  std::unique_ptr<example::compute::v1alpha1::ThisServiceIsRenamed> renamed =
      root.Example().Compute().V1Alpha1().CLIDisabled();
  EXPECT_NE(renamed, nullptr);
  EXPECT_NE(root.Example().Compute().V1Alpha1().Deprecated(), nullptr);
  EXPECT_NE(root.Example().Compute().V1Alpha1().Instance(), nullptr);
  EXPECT_NE(root.Example().Compute().V1Alpha1().Reflections(), nullptr);
}

}  // namespace
}  // namespace vosdk::services::clients_testing
