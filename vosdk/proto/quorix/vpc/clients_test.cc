// The generated typed clients of the VPC API against the layer's method tables: every
// operation of every client with its marks and the kinds its fill accepts, the method
// paths, the endpoint labels and the accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/vpc/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"
#include "vosdk/services/schema/method_marks.h"

namespace vosdk::services {
namespace {

using ::testing::UnorderedElementsAreArray;

// One service's client operations as the layer's table gives them, in any order:
// "Create (M, O: project), Get, List (P: project), Filter, …". The marks are P (parent
// fill), M (metadata parent fill), R (reset-mask header), O (operation wrap) and A (alpha
// operation wrap); the kinds after the colon are those the fill accepts, none meaning any.
// Filter, GetOperation and ListOperations are written by name alone.
struct ServiceTable {
  const char* service;
  const char* operations;
};

std::string RowText(const client::Method& m) {
  if (m.name == "Filter" || m.name == "GetOperation" || m.name == "ListOperations") {
    return std::string(m.name);
  }
  if (m.marks == 0) return std::string(m.name);
  std::string text = std::string(m.name) + " (" + schema::MarksText(m.marks);
  for (size_t i = 0; i < m.kinds.size(); ++i)
    text += (i == 0 ? ": " : ", ") + std::string(m.kinds[i]);
  return text + ")";
}

std::vector<std::string> Split(const char* operations) {
  std::vector<std::string> out;
  std::string all = operations;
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
    std::string service(m.service);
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

// Every row calls its own service's method, List for Filter, and the operation service
// of `operations` ("quorix.common.v1") for GetOperation and ListOperations.
void ExpectPaths(std::span<const client::Method> rows, const std::string& operations) {
  for (const client::Method& m : rows) {
    SCOPED_TRACE(std::string(m.service) + "." + std::string(m.name));
    if (m.name == "GetOperation") {
      EXPECT_EQ(m.path, "/" + operations + ".OperationService/Get");
    } else if (m.name == "ListOperations") {
      EXPECT_EQ(m.path, "/" + operations + ".OperationService/List");
    } else if (m.name == "Filter") {
      EXPECT_EQ(m.path, "/" + std::string(m.service) + "/List");
    } else {
      EXPECT_EQ(m.path, "/" + std::string(m.service) + "/" + std::string(m.name));
    }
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
  for (auto rows : {vpc::v1::Methods(), vpc::v1alpha1::Methods()}) {
    for (const client::Method& m : rows) {
      EXPECT_EQ(conn::EndpointLabelOf(m.service), "vpc") << m.service;
    }
  }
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
}  // namespace vosdk::services
