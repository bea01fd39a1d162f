// The generated typed clients of the DNS API against the layer's method tables, and the
// accessors of the DNS and firewall groups and of the versions without services.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/quorix/dns/infra/services.h"
#include "vosdk/services/quorix/dns/infra/v1/services.h"
#include "vosdk/services/quorix/dns/services.h"
#include "vosdk/services/quorix/dns/v1/services.h"
#include "vosdk/services/quorix/dns/v1alpha1/services.h"
#include "vosdk/services/quorix/firewall/services.h"
#include "vosdk/services/quorix/firewall/v1/services.h"
#include "vosdk/services/quorix/services.h"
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

// Look-ups by name take the common request, whose parent may be of any kind; a record's
// parent is a zone. ListByNetwork is paginated in the schema but has no iterator.
constexpr ServiceTable kDnsV1[] = {
    {"RecordService",
     "Create (M, O: dnszone), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: dnszone), ListOperations, Update (R, O)"},
    {"ZoneService",
     "Create (M, O: project), Delete (O), Filter, Get, GetByName (P), GetOperation, "
     "List (P: project), ListByNetwork, ListOperations, Update (R, O)"},
};

TEST(DnsClientsTest, ClientsCarryTheMarksOfTheirTable) {
  ExpectTable(kDnsV1, dns::v1::Methods(), "quorix.dns.v1");
  EXPECT_EQ(dns::v1::Methods().size(), 19u);
  ExpectPaths(dns::v1::Methods(), "quorix.common.v1");
  for (const client::Method& m : dns::v1::Methods()) {
    EXPECT_EQ(conn::EndpointLabelOf(m.service), "dns") << m.service;
  }
}

TEST(DnsClientsTest, AccessorTree) {
  auto sdk = std::make_shared<NoSDK>();
  Services root(sdk);
  EXPECT_EQ(root.DNS().sdk(), sdk);
  EXPECT_EQ(root.DNS().V1().sdk(), sdk);
  EXPECT_NE(root.DNS().V1().Record(), nullptr);
  EXPECT_NE(root.DNS().V1().Zone(), nullptr);
  // Versions without services still hand the SDK down.
  EXPECT_EQ(root.DNS().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.DNS().Infra().sdk(), sdk);
  EXPECT_EQ(root.DNS().Infra().V1().sdk(), sdk);
  EXPECT_EQ(root.Firewall().sdk(), sdk);
  EXPECT_EQ(root.Firewall().V1().sdk(), sdk);
}

}  // namespace
}  // namespace vosdk::services
