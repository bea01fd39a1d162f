// The firewall API's schema: two files that declare nothing, registered by path so that a
// lookup of either succeeds, in a package where no name resolves.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

TEST(FirewallSchemaTest, ContentFreeFiles) {
  EXPECT_EQ(FilesOfPackage("quorix.firewall.v1"),
            (std::vector<std::string>{"quorix/firewall/v1/ipset.proto",
                                      "quorix/firewall/v1/ipset_service.proto"}));
  EXPECT_EQ(CensusOfPackage("quorix.firewall.v1"), (Census{.files = 2, .content_free_files = 2}));
  ExpectContentFree("quorix/firewall/v1/ipset.proto", "quorix.firewall.v1");
  ExpectContentFree("quorix/firewall/v1/ipset_service.proto", "quorix.firewall.v1");
  EXPECT_EQ(Pool().FindServiceByName("quorix.firewall.v1.IpsetService"), nullptr);
  EXPECT_EQ(Pool().FindMessageTypeByName("quorix.firewall.v1.Ipset"), nullptr);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
