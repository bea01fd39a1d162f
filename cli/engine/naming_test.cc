#include "cli/engine/naming.h"

#include <gtest/gtest.h>

namespace quorix::cli::engine {
namespace {

TEST(NamingTest, SchemaNamesBecomeCommandFlagAndHeaderNames) {
  struct Case {
    std::string_view in, kebab;
  };
  for (const Case& c :
       {Case{"Get", "get"}, Case{"GetByName", "get-by-name"},
        Case{"ListOperationsByParent", "list-operations-by-parent"},
        Case{"NVLInstanceGroup", "nvl-instance-group"},
        Case{"ListInstancesByNVLInstanceGroup", "list-instances-by-nvl-instance-group"},
        Case{"V1Alpha1", "v1-alpha1"}, Case{"GetIAMPolicy", "get-iam-policy"}}) {
    EXPECT_EQ(KebabCase(c.in), c.kebab) << c.in;
  }
  EXPECT_EQ(SnakeToKebab("source_image_family"), "source-image-family");
  EXPECT_EQ(ResourceGroupName("quorix.compute.v1.DiskSnapshotService"), "disk-snapshot");
  EXPECT_EQ(ResourceGroupName("quorix.compute.v1.NVLInstanceGroupService"), "nvl-instance-group");
  EXPECT_EQ(ResourceGroupName("quorix.x.v1.Service"), "service");
}

// Header names: the generated code's own names of the fields, "_" kept before a digit.
TEST(NamingTest, UpperCamelKeepsAnUnderscoreThatNoWordFollows) {
  struct Case {
    std::string_view in, camel;
  };
  for (const Case& c :
       {Case{"disk_encryption", "DiskEncryption"}, Case{"metadata", "Metadata"},
        Case{"postgresql_config_16", "PostgresqlConfig_16"}, Case{"max_price_v1", "MaxPriceV1"},
        Case{"v1", "V1"}, Case{"some_k8s_field1", "SomeK8SField1"}, Case{"ipv4_pools", "Ipv4Pools"},
        Case{"a__b", "A_B"}, Case{"trailing_", "Trailing_"}}) {
    EXPECT_EQ(SnakeToUpperCamel(c.in), c.camel) << c.in;
  }
}

TEST(NamingTest, FieldWordsSplitAtUnderscoresAndCaseChangesKeepingDigits) {
  struct Case {
    std::string_view in, words;
  };
  for (const Case& c : {Case{"size_gibibytes", "size-gibibytes"}, Case{"expiresAt", "expires-at"},
                        Case{"max_price_v1", "max-price-v1"}, Case{"ipV4Address", "ip-v4-address"},
                        Case{"NVLGroup", "nvlgroup"}, Case{"id", "id"}}) {
    EXPECT_EQ(FieldWords(c.in), c.words) << c.in;
  }
}

TEST(NamingTest, EnumPrefixesAndDigitHyphens) {
  struct Case {
    std::string_view enum_name, value, stripped;
  };
  for (const Case& c : {Case{"State", "STATE_UNSPECIFIED", "UNSPECIFIED"},
                        Case{"State", "ACTIVE", "ACTIVE"}, Case{"State", "STATE_", "STATE_"},
                        Case{"ClientService", "CLIENT_SERVICE_UNSPECIFIED", "UNSPECIFIED"},
                        Case{"IPVersion", "IP_VERSION_IPV4", "IPV4"},
                        Case{"BucketType", "BUCKET_TYPES_X", "BUCKET_TYPES_X"}}) {
    EXPECT_EQ(StripEnumPrefix(c.enum_name, c.value), c.stripped) << c.value;
  }
  EXPECT_EQ(HyphenBeforeDigits("ipv4-private-cidr"), "ipv-4-private-cidr");
  EXPECT_EQ(HyphenBeforeDigits("source-s3-compatible"), "source-s-3-compatible");
  EXPECT_EQ(HyphenBeforeDigits("compute-v12-x2y"), "compute-v-12-x-2y");
  EXPECT_EQ(HyphenBeforeDigits("page-size"), "page-size");
  EXPECT_EQ(HyphenBeforeDigits("a-1"), "a-1");
}

}  // namespace
}  // namespace quorix::cli::engine
