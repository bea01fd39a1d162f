// The generated typed clients of the object storage API against the layer's method
// tables, their endpoint labels (which are not the services' second name parts) and the
// accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/storage/services.h"
#include "vosdk/services/quorix/storage/v1/services.h"
#include "vosdk/services/quorix/storage/v1alpha1/services.h"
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

// The bucket service's own by-name request names its parent's kind; ListWithFilter fills
// nothing although its parent is required.
constexpr ServiceTable kStorageV1[] = {
    {"BucketService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P: project), GetOperation, "
     "List (P: project), ListOperations, ListWithFilter, Purge (O), Undelete (O), Update (R, O)"},
    {"InventoryService",
     "Create (M, O: storagebucket), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: storagebucket), ListOperations, Update (R, O)"},
    {"TransferService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetIterationHistory, "
     "GetOperation, List (P: project), ListOperations, Resume (O), Stop (O), Update (R, O)"},
};

// The alpha transfer service answers v1 operations, and its fills accept any kind.
constexpr ServiceTable kStorageV1alpha1[] = {
    {"TransferService",
     "Create (M, O), Delete (O), Filter, Get, GetByName (P), GetIterationHistory, GetOperation, "
     "List (P), ListOperations, Resume (O), Stop (O), Update (R, O)"},
};

TEST(StorageClientsTest, V1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kStorageV1, storage::v1::Methods(), "quorix.storage.v1");
  EXPECT_EQ(storage::v1::Methods().size(), 33u);
  ExpectPaths(storage::v1::Methods(), "quorix.common.v1");
}

TEST(StorageClientsTest, V1alpha1ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kStorageV1alpha1, storage::v1alpha1::Methods(), "quorix.storage.v1alpha1");
  EXPECT_EQ(storage::v1alpha1::Methods().size(), 12u);
  ExpectPaths(storage::v1alpha1::Methods(), "quorix.common.v1");
}

TEST(StorageClientsTest, EndpointLabels) {
  EXPECT_EQ(conn::EndpointLabelOf("quorix.storage.v1.BucketService"), "cpl.storage");
  EXPECT_EQ(conn::EndpointLabelOf("quorix.storage.v1.InventoryService"), "cpl.storage");
  EXPECT_EQ(conn::EndpointLabelOf("quorix.storage.v1.TransferService"), "transfer.storage");
  EXPECT_EQ(conn::EndpointLabelOf("quorix.storage.v1alpha1.TransferService"), "transfer.storage");
}

TEST(StorageClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.Storage().sdk(), sdk);
  EXPECT_NE(root.Storage().V1().Bucket(), nullptr);
  EXPECT_NE(root.Storage().V1().Inventory(), nullptr);
  EXPECT_NE(root.Storage().V1().Transfer(), nullptr);
  EXPECT_NE(root.Storage().V1Alpha1().Transfer(), nullptr);
}

}  // namespace
}  // namespace vosdk::services
