#include "cli/output/terraform/provider_config.h"

#include <fmt/format.h>

#include "cli/output/terraform/hcl_text.h"

namespace quorix::cli::terraform {

std::string ProviderConfig(const ProviderSettings& s) {
  std::string out = fmt::format(
      "terraform {{\n  required_providers {{\n    {} = {{\n      source = {}\n    }}\n  }}\n}}\n\n",
      "quorix", QuoteHCL("quorix/quorix"));
  out += fmt::format("provider {} {{\n", QuoteHCL("quorix"));
  if (!s.parent_id.empty()) out += fmt::format("  parent_id = {}\n", QuoteHCL(s.parent_id));
  if (!s.impersonate_service_account_id.empty()) {
    out += fmt::format("  impersonate_service_account_id = {}\n",
                       QuoteHCL(s.impersonate_service_account_id));
  }
  if (!s.timeout.empty()) out += fmt::format("  timeout = {}\n", QuoteHCL(s.timeout));
  if (!s.auth_timeout.empty())
    out += fmt::format("  auth_timeout = {}\n", QuoteHCL(s.auth_timeout));
  if (!s.per_retry_timeout.empty())
    out += fmt::format("  per_retry_timeout = {}\n", QuoteHCL(s.per_retry_timeout));
  if (s.retries > 0) out += fmt::format("  retries = {}\n", s.retries);
  if (s.insecure) {
    out += "  address_options = {\n";
    out += fmt::format("    {} = {{\n", QuoteHCL("*"));
    out += "      insecure = true\n";
    out += "    }\n";
    out += "  }\n";
  }
  out += "  profile = {\n";
  if (!s.profile_name.empty()) out += fmt::format("    name = {}\n", QuoteHCL(s.profile_name));
  if (!s.config_file.empty()) out += fmt::format("    config_file = {}\n", QuoteHCL(s.config_file));
  out += fmt::format("    no_browser_open = {}\n", s.no_browser_open ? "true" : "false");
  if (!s.client_id.empty()) out += fmt::format("    client_id = {}\n", QuoteHCL(s.client_id));
  out += "  }\n}\n";
  return out;
}

std::string ImportConfig(std::string_view resource_type, std::string_view id) {
  return fmt::format("import {{\n  to = {}.set_your_name_here\n  id = {}\n}}\n", resource_type,
                     QuoteHCL(id));
}

}  // namespace quorix::cli::terraform
