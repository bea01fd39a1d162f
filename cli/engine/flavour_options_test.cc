// The profile's flavour options on test recipes over the schemas of the packages that
// will use them: which list methods page (VPC v1 route tables, DNS v1 zones), the --async
// text of each operation flavour (a service without Get: IAM v1 access keys; actions under
// each operation result: compute v1 instances), the update of alpha operations (VPC
// v1alpha1 allocations), and the v1 operations of a v1alpha1 service (the storage
// transfer service).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/method_command.h"
#include "cli/engine/testing/test_group.h"
#include "cli/engine/version_group.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/dns/v1/zone_service.pb.h"
#include "quorix/iam/v1/access_key_service.pb.h"
#include "quorix/iam/v1/federation_certificate_service.pb.h"
#include "quorix/kms/v1/symmetric_key_service.pb.h"
#include "quorix/storage/v1alpha1/transfer_service.pb.h"
#include "quorix/vpc/v1/route_table_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"
#include "vosdk/services/quorix/compute/v1/services.h"
#include "vosdk/services/quorix/dns/v1/services.h"
#include "vosdk/services/quorix/iam/v1/services.h"
#include "vosdk/services/quorix/kms/v1/services.h"
#include "vosdk/services/quorix/storage/v1alpha1/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"

namespace quorix::cli::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr char kLongAsync[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource";
constexpr char kShortAsync[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete";

constexpr PackageProfile kDefault{};
constexpr PackageProfile kListAggregated{.paged_lists = PagedLists::kListAndListAggregated};
constexpr PackageProfile kPaginatedMark{.paged_lists = PagedLists::kListAndPaginatedMark};
constexpr PackageProfile kCreateAndUpdate{.operation_result =
                                              OperationResult::kResourceOfCreateAndUpdate};

constexpr ServiceRecipe kRouteTables = {
    .service = "quorix.vpc.v1.RouteTableService",
    .anchor = &quorix::vpc::v1::GetRouteTableRequest::descriptor};
constexpr ServiceRecipe kZones = {
    .service = "quorix.dns.v1.ZoneService",
    .anchor = &quorix::dns::v1::ListZonesByNetworkRequest::descriptor};
constexpr ServiceRecipe kAccessKeys = {
    .service = "quorix.iam.v1.AccessKeyService",
    .anchor = &quorix::iam::v1::CreateAccessKeyRequest::descriptor};
constexpr ServiceRecipe kCertificates = {
    .service = "quorix.iam.v1.FederationCertificateService",
    .anchor = &quorix::iam::v1::GetFederationCertificateRequest::descriptor};
constexpr ServiceRecipe kSymmetricKeys = {
    .service = "quorix.kms.v1.SymmetricKeyService",
    .anchor = &quorix::kms::v1::GetSymmetricKeyRequest::descriptor};
constexpr ServiceRecipe kInstances = {
    .service = "quorix.compute.v1.InstanceService",
    .anchor = &quorix::compute::v1::GetInstanceRequest::descriptor};
constexpr ServiceRecipe kAllocations = {
    .service = "quorix.vpc.v1alpha1.AllocationService",
    .anchor = &quorix::vpc::v1alpha1::GetAllocationRequest::descriptor};
constexpr ServiceRecipe kTransfers = {
    .service = "quorix.storage.v1alpha1.TransferService",
    .anchor = &quorix::storage::v1alpha1::GetTransferRequest::descriptor};

using testing::MethodTable;
using Group = testing::TestGroup;

bool Pages(Command& cmd) {
  return cmd.Flags().Lookup("all") != nullptr && cmd.Flags().Lookup("interactive") != nullptr;
}

std::string AsyncText(Command& cmd) {
  const flags::Flag* f = cmd.Flags().Lookup("async");
  return f == nullptr ? "<none>" : std::string(f->Usage());
}

TEST(PagedListsTest, EachValuePagesItsListMethods) {
  struct Case {
    const char* name;
    const PackageProfile* profile;
    const ServiceRecipe* service;
    MethodTable methods;
    const char* command;
    bool pages;
  };
  const Case cases[] = {
      {"list only", &kDefault, &kRouteTables, &vosdk::services::vpc::v1::Methods, "list", true},
      {"list only", &kDefault, &kRouteTables, &vosdk::services::vpc::v1::Methods, "list-aggregated",
       false},
      {"list only", &kDefault, &kZones, &vosdk::services::dns::v1::Methods, "list-by-network",
       false},
      {"aggregated", &kListAggregated, &kRouteTables, &vosdk::services::vpc::v1::Methods, "list",
       true},
      {"aggregated", &kListAggregated, &kRouteTables, &vosdk::services::vpc::v1::Methods,
       "list-aggregated", true},
      {"aggregated", &kListAggregated, &kRouteTables, &vosdk::services::vpc::v1::Methods,
       "list-by-network", false},
      // The zone service marks ListByNetwork paginated; the route-table service does not.
      {"mark", &kPaginatedMark, &kZones, &vosdk::services::dns::v1::Methods, "list", true},
      {"mark", &kPaginatedMark, &kZones, &vosdk::services::dns::v1::Methods, "list-by-network",
       true},
      {"mark", &kPaginatedMark, &kRouteTables, &vosdk::services::vpc::v1::Methods,
       "list-by-network", false},
      {"mark", &kPaginatedMark, &kRouteTables, &vosdk::services::vpc::v1::Methods,
       "list-aggregated", false},
  };
  for (const Case& c : cases) {
    Group g(*c.profile, *c.service, c.methods);
    Command& cmd = g.Child(c.command);
    EXPECT_EQ(Pages(cmd), c.pages) << c.name << ": " << c.command;
    // Either way the paging fields stay request flags.
    EXPECT_NE(cmd.Flags().Lookup("page-token"), nullptr) << c.name << ": " << c.command;
  }
}

TEST(PagedListsTest, APagingListHasTheListFlagsFirst) {
  Group g(kPaginatedMark, kZones, &vosdk::services::dns::v1::Methods);
  std::vector<std::string> names;
  for (flags::Flag* f : g.Child("list-by-network").Flags().Ordered()) names.emplace_back(f->Name());
  EXPECT_THAT(names, ElementsAre("interactive", "all", "network-id", "page-size", "page-token"));
  const flags::Flag* all = g.Child("list-by-network").Flags().Lookup("all");
  EXPECT_EQ(all->Usage(), "List all the elements. Resets --page-size.");
  EXPECT_EQ(g.Child("list-by-network").Flags().Lookup("interactive")->Usage(),
            "If set, runs a pagination on an alternate screen");
}

TEST(AsyncTextTest, FollowsWhatTheOperationsEndPrints) {
  struct Case {
    const char* name;
    const PackageProfile* profile;
    const ServiceRecipe* service;
    MethodTable methods;
    const char* command;
    const char* text;
  };
  const Case cases[] = {
      {"zones", &kDefault, &kZones, &vosdk::services::dns::v1::Methods, "create", kLongAsync},
      {"zones", &kDefault, &kZones, &vosdk::services::dns::v1::Methods, "update", kLongAsync},
      {"zones", &kDefault, &kZones, &vosdk::services::dns::v1::Methods, "delete", kShortAsync},
      // No Get to read the key with: every ending prints the operation.
      {"access keys", &kDefault, &kAccessKeys, &vosdk::services::iam::v1::Methods, "create",
       kShortAsync},
      {"access keys", &kDefault, &kAccessKeys, &vosdk::services::iam::v1::Methods, "update",
       kShortAsync},
      {"access keys", &kDefault, &kAccessKeys, &vosdk::services::iam::v1::Methods, "activate",
       kShortAsync},
      {"access keys", &kDefault, &kAccessKeys, &vosdk::services::iam::v1::Methods, "delete",
       kShortAsync},
      {"instances", &kDefault, &kInstances, &vosdk::services::compute::v1::Methods, "start",
       kLongAsync},
      {"instances, create and update", &kCreateAndUpdate, &kInstances,
       &vosdk::services::compute::v1::Methods, "create", kLongAsync},
      {"instances, create and update", &kCreateAndUpdate, &kInstances,
       &vosdk::services::compute::v1::Methods, "update", kLongAsync},
      {"instances, create and update", &kCreateAndUpdate, &kInstances,
       &vosdk::services::compute::v1::Methods, "start", kShortAsync},
      {"instances, create and update", &kCreateAndUpdate, &kInstances,
       &vosdk::services::compute::v1::Methods, "stop", kShortAsync},
      {"instances, create and update", &kCreateAndUpdate, &kInstances,
       &vosdk::services::compute::v1::Methods, "delete", kShortAsync},
  };
  for (const Case& c : cases) {
    Group g(*c.profile, *c.service, c.methods);
    EXPECT_EQ(AsyncText(g.Child(c.command)), c.text) << c.name << ": " << c.command;
  }
}

TEST(AsyncTextTest, ARecipeEndsAnActionAsADelete) {
  static constexpr MethodRecipe kMethods[] = {{.method = "Stop", .prints_operation = true}};
  static constexpr ServiceRecipe kService = {
      .service = "quorix.compute.v1.InstanceService",
      .anchor = &quorix::compute::v1::GetInstanceRequest::descriptor,
      .methods = kMethods};
  Group g(kDefault, kService, &vosdk::services::compute::v1::Methods);
  EXPECT_EQ(AsyncText(g.Child("stop")), kShortAsync);
  EXPECT_EQ(AsyncText(g.Child("start")), kLongAsync);
}

TEST(AsyncTextTest, AnUpdateWithoutGetHasNoDiff) {
  Group g(kDefault, kAccessKeys, &vosdk::services::iam::v1::Methods);
  std::vector<std::string> names;
  for (flags::Flag* f : g.Child("update").Flags().Ordered()) names.emplace_back(f->Name());
  ASSERT_GE(names.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 5),
              ElementsAre("patch", "full", "clear-mask", "async", "id"));
  // With a Get the update compares against the current resource.
  Group zones(kDefault, kZones, &vosdk::services::dns::v1::Methods);
  EXPECT_NE(zones.Child("update").Flags().Lookup("diff"), nullptr);
}

TEST(AsyncTextTest, ACreateWithoutGetKeepsItsPrompts) {
  Group g(kDefault, kAccessKeys, &vosdk::services::iam::v1::Methods);
  Command& create = g.Child("create");
  ASSERT_NE(create.Flags().Lookup("interactive"), nullptr);
  EXPECT_EQ(create.Flags().Lookup("interactive")->Usage(),
            "If set, suggests to insert field values in interactive mode");
}

TEST(OperationFlavourTest, TheResultDecidesTheFlavourOfEachName) {
  const PackageProfile kOperationResult{.operation_result = OperationResult::kOperation};
  struct Case {
    const PackageProfile* profile;
    const char* method;
    Flavour flavour;
  };
  const Case cases[] = {
      {&kDefault, "Create", Flavour::kCreate},
      {&kDefault, "Update", Flavour::kUpdate},
      {&kDefault, "Delete", Flavour::kDelete},
      {&kDefault, "Start", Flavour::kOperation},
      {&kCreateAndUpdate, "Create", Flavour::kCreate},
      {&kCreateAndUpdate, "Update", Flavour::kUpdate},
      {&kCreateAndUpdate, "Delete", Flavour::kDelete},
      {&kCreateAndUpdate, "Start", Flavour::kDelete},
      {&kOperationResult, "Create", Flavour::kDelete},
      {&kOperationResult, "Update", Flavour::kDelete},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OperationFlavourOf(*c.profile, c.method), c.flavour) << c.method;
  }
}

// The schema's updaters (METHOD_UPDATER: the client sends their reset mask) update as Update
// does; an operation method whose name only begins with "Update" is an action.
TEST(OperationFlavourTest, TheSchemasUpdatersAreUpdates) {
  const PackageProfile kOperationResult{.operation_result = OperationResult::kOperation};
  struct Case {
    const PackageProfile* profile;
    std::span<const vosdk::services::client::Method> (*methods)();
    const char* service;
    const char* method;
    Flavour flavour;
  };
  const Case cases[] = {
      {&kDefault, &vosdk::services::iam::v1::Methods, kCertificates.service.data(), "UpdateBulk",
       Flavour::kUpdate},
      {&kCreateAndUpdate, &vosdk::services::iam::v1::Methods, kCertificates.service.data(),
       "UpdateBulk", Flavour::kUpdate},
      {&kOperationResult, &vosdk::services::iam::v1::Methods, kCertificates.service.data(),
       "UpdateBulk", Flavour::kDelete},
      {&kDefault, &vosdk::services::kms::v1::Methods, kSymmetricKeys.service.data(),
       "UpdateDeletionDelay", Flavour::kOperation},
  };
  for (const Case& c : cases) {
    const vosdk::services::client::Method* row = nullptr;
    for (const auto& m : c.methods()) {
      if (m.service == c.service && m.name == c.method) row = &m;
    }
    ASSERT_NE(row, nullptr) << c.method;
    EXPECT_EQ(FlavourOf(*c.profile, *row), c.flavour) << c.method;
  }
}

TEST(UpdaterTest, AnUpdaterWithoutResourceMetadataHasNoIdNorAnythingReadFirst) {
  Group g(kDefault, kCertificates, &vosdk::services::iam::v1::Methods);
  Command& bulk = g.Child("update-bulk");
  EXPECT_EQ(bulk.Use(), "update-bulk");
  std::vector<std::string> names;
  for (flags::Flag* f : bulk.Flags().Ordered()) names.emplace_back(f->Name());
  EXPECT_THAT(names,
              ElementsAre("patch", "full", "clear-mask", "async", "federation-id", "updates"));
  EXPECT_EQ(AsyncText(bulk), kLongAsync) << "it prints the certificate its operation names";
  // The update of one certificate names it: it reads it first for --diff.
  EXPECT_NE(g.Child("update").Flags().Lookup("diff"), nullptr);
  EXPECT_EQ(g.Child("update").Use(), "update [id]");
}

TEST(AlphaUpdateTest, AnUpdateOfAlphaOperationsIsAnUpdateCommand) {
  Group g(kDefault, kAllocations, &vosdk::services::vpc::v1alpha1::Methods);
  // Its Update answers an operation the engine follows, so it has the edits too.
  EXPECT_THAT(g.Names(), UnorderedElementsAre("get", "get-by-name", "list", "create", "update",
                                              "delete", "operation", "edit", "edit-by-name"));
  Command& update = g.Child("update");
  EXPECT_EQ(update.Use(), "update [id]");
  std::vector<std::string> names;
  for (flags::Flag* f : update.Flags().Ordered()) names.emplace_back(f->Name());
  ASSERT_GE(names.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 5),
              ElementsAre("patch", "full", "clear-mask", "diff", "async"));
  EXPECT_EQ(AsyncText(update), kLongAsync);
  EXPECT_NE(update.Flags().Lookup("labels-add"), nullptr);
}

TEST(AlphaOperationWaitTest, AV1alpha1ServiceOfV1OperationsGetsTheV1Commands) {
  // The storage transfer service of v1alpha1 answers v1 operations: its method table
  // marks them O, so its commands and its operation group follow v1 operations with the
  // progress view, not the alpha wrapper.
  for (const auto& m : vosdk::services::storage::v1alpha1::Methods()) {
    if (m.service != kTransfers.service) continue;
    if (m.name == "Create" || m.name == "Update" || m.name == "Stop" || m.name == "Delete") {
      EXPECT_TRUE(m.Has(vosdk::services::client::kOperation)) << m.name;
      EXPECT_FALSE(m.Has(vosdk::services::client::kAlphaOperation)) << m.name;
    }
    if (m.name == "GetOperation") {
      EXPECT_EQ(m.path, "/quorix.common.v1.OperationService/Get");
    }
  }
  Group g(kDefault, kTransfers, &vosdk::services::storage::v1alpha1::Methods);
  EXPECT_EQ(AsyncText(g.Child("stop")), kLongAsync);
  EXPECT_EQ(AsyncText(g.Child("delete")), kShortAsync);
  Command& operation = g.Child("operation");
  std::vector<std::string> children;
  for (const auto& c : operation.Commands()) children.emplace_back(c->Name());
  EXPECT_THAT(children, ElementsAre("get", "list", "wait"));
}

}  // namespace
}  // namespace quorix::cli::engine
