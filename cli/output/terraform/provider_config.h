// The configuration files of the export workspace: main.tf names the platform's provider
// and its settings, imports.tf the import of the one resource.
//
//   terraform {
//     required_providers {
//       quorix = {
//         source = "quorix/quorix"
//       }
//     }
//   }
//
//   provider "quorix" {
//     parent_id = "project-e00…"
//     timeout = "1m0s"
//     …
//     profile = {
//       name = "default"
//       no_browser_open = false
//     }
//   }
//
// Every text is written as a quoted string of the configuration language (hcl_text.h).
// The bearer token is never part of them: the provider takes it from the environment.
#ifndef QUORIX_CLI_OUTPUT_TERRAFORM_PROVIDER_CONFIG_H_
#define QUORIX_CLI_OUTPUT_TERRAFORM_PROVIDER_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix::cli::terraform {

/// The provider settings, from the profile and the global flags.
struct ProviderSettings {
  /// The selected profile; empty when there is no configuration reader.
  std::string profile_name;
  /// The configuration file the CLI loaded (else the reader's path, else empty).
  std::string config_file;
  /// The global no-browser flag.
  bool no_browser_open = false;
  /// The CLI's sign-in client ID.
  std::string client_id;
  /// The global timeout, auth-timeout and per-retry-timeout as duration texts ("1m0s").
  std::string timeout;
  std::string auth_timeout;
  std::string per_retry_timeout;
  /// The global retries flag.
  uint64_t retries = 0;
  /// The profile's parent ID.
  std::string parent_id;
  /// The global impersonate-service-account-id flag.
  std::string impersonate_service_account_id;
  /// The global insecure flag: the provider then reaches every address without TLS checks.
  bool insecure = false;
};

/// The text of main.tf.
std::string ProviderConfig(const ProviderSettings& settings);

/// The text of imports.tf: the import of resource `id` into `resource_type`.
std::string ImportConfig(std::string_view resource_type, std::string_view id);

}  // namespace quorix::cli::terraform

#endif  // QUORIX_CLI_OUTPUT_TERRAFORM_PROVIDER_CONFIG_H_
