// The generated typed clients of the DNS API against the layer's method tables, and the
// accessors of the DNS and firewall groups and of the versions without services.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "vosdk/services/quorix/dns/infra/services.h"
#include "vosdk/services/quorix/dns/infra/v1/services.h"
#include "vosdk/services/quorix/dns/services.h"
#include "vosdk/services/quorix/dns/v1/services.h"
#include "vosdk/services/quorix/dns/v1alpha1/services.h"
#include "vosdk/services/quorix/firewall/services.h"
#include "vosdk/services/quorix/firewall/v1/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/testing/clients_testing.h"

namespace vosdk::services::clients_testing {
namespace {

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
  ExpectEndpointLabel(dns::v1::Methods(), "dns");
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
}  // namespace vosdk::services::clients_testing
