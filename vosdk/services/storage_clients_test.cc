// The generated typed clients of the object storage API against the layer's method
// tables, their endpoint labels (which are not the services' second name parts) and the
// accessor tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/storage/services.h"
#include "vosdk/services/quorix/storage/v1/services.h"
#include "vosdk/services/quorix/storage/v1alpha1/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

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
}  // namespace vosdk::services::clients_testing
