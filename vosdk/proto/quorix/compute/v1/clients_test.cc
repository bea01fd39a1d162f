// The generated typed clients of the compute, AI and example compute APIs against the
// layer's method tables: every client operation with its marks and the kinds a fill
// accepts, the method path it calls, the endpoint label of each service, and the
// accessors from the root, the empty compute v2 group included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/quorix/ai/services.h"
#include "vosdk/services/quorix/ai/v1/services.h"
#include "vosdk/services/quorix/compute/services.h"
#include "vosdk/services/quorix/compute/v1/services.h"
#include "vosdk/services/quorix/compute/v2/services.h"
#include "vosdk/services/quorix/example/compute/services.h"
#include "vosdk/services/quorix/example/compute/v1alpha1/services.h"
#include "vosdk/services/quorix/example/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/schema/method_marks.h"

namespace vosdk::services {
namespace {

using ::testing::UnorderedElementsAreArray;

// One service's client operations as the layer's table gives them, in any order:
// "Create (M, O: project), Get, List (P: project), Filter, …". The marks are P (parent
// fill), M (metadata parent fill), R (reset-mask header), O (operation wrap) and A (alpha
// operation wrap); the kinds after the colon are those the fill accepts, none meaning any.
// Filter, GetOperation and ListOperations are written by name alone. An operation whose
// name is not its schema method's adds "via" and that method.
struct ServiceTable {
  const char* service;
  const char* operations;
};

std::string MethodOfPath(const client::Method& m) {
  const std::string path(m.path);
  return path.substr(path.rfind('/') + 1);
}

bool IsShapeOperation(const client::Method& m) {
  return m.name == "Filter" || m.name == "GetOperation" || m.name == "ListOperations";
}

std::string RowText(const client::Method& m) {
  if (IsShapeOperation(m)) return std::string(m.name);
  std::string text(m.name);
  if (m.marks != 0) {
    text += " (" + schema::MarksText(m.marks);
    for (size_t i = 0; i < m.kinds.size(); ++i)
      text += (i == 0 ? ": " : ", ") + std::string(m.kinds[i]);
    text += ")";
  }
  if (MethodOfPath(m) != m.name) text += " via " + MethodOfPath(m);
  return text;
}

std::vector<std::string> Split(const char* operations) {
  std::vector<std::string> out;
  const std::string all = operations;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] == '(') ++depth;
    if (i < all.size() && all[i] == ')') --depth;
    if (i == all.size() || (all[i] == ',' && depth == 0)) {
      std::string item = all.substr(start, i - start);
      item.erase(0, item.find_first_not_of(' '));
      out.push_back(item);
      start = i + 1;
    }
  }
  return out;
}

// The generated rows of `package` against its table; every service of the package is in
// the table and no other.
void ExpectTable(std::span<const ServiceTable> table, std::span<const client::Method> rows,
                 const std::string& package) {
  std::map<std::string, std::vector<std::string>> generated;
  for (const client::Method& m : rows) {
    const std::string service(m.service);
    ASSERT_TRUE(service.starts_with(package + ".")) << service;
    generated[service.substr(package.size() + 1)].push_back(RowText(m));
  }
  std::set<std::string> expected_services;
  for (const ServiceTable& t : table) {
    expected_services.insert(t.service);
    EXPECT_THAT(generated[t.service], UnorderedElementsAreArray(Split(t.operations))) << t.service;
  }
  std::set<std::string> generated_services;
  for (const auto& [service, ops] : generated) generated_services.insert(service);
  EXPECT_EQ(generated_services, expected_services);
}

// Filter pages through the service's own List; the operation lookups call the common
// operation service on the client's own connection; every other row calls its service.
void ExpectPaths(std::span<const client::Method> rows) {
  for (const client::Method& m : rows) {
    SCOPED_TRACE(std::string(m.service) + "." + std::string(m.name));
    if (m.name == "GetOperation") {
      EXPECT_EQ(m.path, "/quorix.common.v1.OperationService/Get");
    } else if (m.name == "ListOperations") {
      EXPECT_EQ(m.path, "/quorix.common.v1.OperationService/List");
    } else if (m.name == "Filter") {
      EXPECT_EQ(m.path, "/" + std::string(m.service) + "/List");
    } else {
      EXPECT_TRUE(std::string(m.path).starts_with("/" + std::string(m.service) + "/")) << m.path;
    }
  }
}

void ExpectLabels(std::span<const client::Method> rows, std::string_view label) {
  for (const client::Method& m : rows) {
    EXPECT_EQ(conn::EndpointLabelOf(m.service), label) << m.service;
  }
}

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
  ExpectPaths(compute::v1::Methods());
  ExpectLabels(compute::v1::Methods(), "compute");
}

TEST(ComputeClientsTest, AiV1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kAiV1, ai::v1::Methods(), "quorix.ai.v1");
  EXPECT_EQ(ai::v1::Methods().size(), 31u);
  ExpectPaths(ai::v1::Methods());
  ExpectLabels(ai::v1::Methods(), "apps.msp");
}

TEST(ComputeClientsTest, ExampleComputeClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kExampleComputeV1Alpha1, example::compute::v1alpha1::Methods(),
              "quorix.example.compute.v1alpha1");
  EXPECT_EQ(example::compute::v1alpha1::Methods().size(), 19u);
  ExpectPaths(example::compute::v1alpha1::Methods());
  ExpectLabels(example::compute::v1alpha1::Methods(), "example");
  for (const client::Method& m : example::compute::v1alpha1::Methods()) {
    EXPECT_NE(MethodOfPath(m), "NotInCLI") << m.name;
  }
}

// An SDK face that only hands itself down the accessor tree.
class NoSDK : public iface::SDK {
 public:
  quorix::Status Close() override { return quorix::Ok(); }
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext&,
                                                         const conn::Address&) override {
    return quorix::Fail("no dialling here");
  }
  quorix::Result<conn::Address> Resolve(const conn::CallContext&, const conn::ServiceID&) override {
    return quorix::Fail("no resolving here");
  }
};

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
}  // namespace vosdk::services
