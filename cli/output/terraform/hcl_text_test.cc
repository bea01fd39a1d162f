#include "cli/output/terraform/hcl_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/output/terraform/provider_config.h"

namespace quorix::cli::terraform {
namespace {

TEST(HclTextTest, QuotedStringsReadBackAsTheirText) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {"${var.secret}", R"("$${var.secret}")"},
      {"%{ if true }x%{ endif }", R"("%%{ if true }x%%{ endif }")"},
      {"$5 and 100%", R"("$5 and 100%")"},
      {"$${already}", R"("$$${already}")"},
      {std::string_view("nul\0bell\a", 9), R"("nul\u0000bell\u0007")"},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"bad\xff", R"("bad\uFFFD")"},
      {"\xc2\x85", R"("\u0085")"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteHCL(c.in), c.want) << c.in;
}

TEST(HclTextTest, ResourceTypeNames) {
  EXPECT_TRUE(IsResourceTypeName("quorix_compute_v1_disk"));
  EXPECT_FALSE(IsResourceTypeName(""));
  EXPECT_FALSE(IsResourceTypeName("1abc"));
  EXPECT_FALSE(IsResourceTypeName("quorix_x.y"));
  EXPECT_FALSE(IsResourceTypeName("quorix_x\nimport"));
}

TEST(ProviderConfigTest, EverySetting) {
  ProviderSettings s;
  s.profile_name = "dev \"team\"";
  s.config_file = "/home/u/.quorix/config.yaml";
  s.no_browser_open = true;
  s.client_id = "cli-client";
  s.timeout = "1m0s";
  s.auth_timeout = "15m0s";
  s.per_retry_timeout = "20s";
  s.retries = 3;
  s.parent_id = "project-e00abc";
  s.impersonate_service_account_id = "serviceaccount-e00x";
  s.insecure = true;
  EXPECT_EQ(ProviderConfig(s), R"(terraform {
  required_providers {
    quorix = {
      source = "quorix/quorix"
    }
  }
}

provider "quorix" {
  parent_id = "project-e00abc"
  impersonate_service_account_id = "serviceaccount-e00x"
  timeout = "1m0s"
  auth_timeout = "15m0s"
  per_retry_timeout = "20s"
  retries = 3
  address_options = {
    "*" = {
      insecure = true
    }
  }
  profile = {
    name = "dev \"team\""
    config_file = "/home/u/.quorix/config.yaml"
    no_browser_open = true
    client_id = "cli-client"
  }
}
)");
}

TEST(ProviderConfigTest, OnlyWhatIsSet) {
  EXPECT_EQ(ProviderConfig(ProviderSettings()), R"(terraform {
  required_providers {
    quorix = {
      source = "quorix/quorix"
    }
  }
}

provider "quorix" {
  profile = {
    no_browser_open = false
  }
}
)");
  EXPECT_EQ(ImportConfig("quorix_compute_v1_disk", "disk-${x}\"1"),
            "import {\n  to = quorix_compute_v1_disk.set_your_name_here\n  id = "
            "\"disk-$${x}\\\"1\"\n}\n");
}

}  // namespace
}  // namespace quorix::cli::terraform
