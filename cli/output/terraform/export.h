// Export of one resource as infrastructure code, through the external `terraform`
// program and the platform's provider for it.
//
// GetResource prepares a throw-away workspace (a directory of its own, mode 0700, in the
// system's directory for temporary files) that names the provider and imports the
// resource, then runs, by argument vector and inside the workspace:
//   1. terraform init -input=false -no-color
//   2. terraform providers schema -json      (checks that the provider knows the type)
//   3. terraform plan -generate-config-out=generated.tf -input=false -no-color
// and prints the generated resource block under a two-line header. The program is
// $TERRAFORM_BIN, or "terraform" along PATH. The bearer token reaches the program only
// through its environment (QUORIX_IAM_TOKEN), never a file or a log. The workspace is
// removed on every way out.
#ifndef QUORIX_CLI_OUTPUT_TERRAFORM_EXPORT_H_
#define QUORIX_CLI_OUTPUT_TERRAFORM_EXPORT_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "cli/output/terraform/provider_config.h"

namespace quorix::cli::terraform {

/// What the export needs of the running command; the runtime fills it from the command's
/// dependencies and the global flags.
struct ExportEnvironment {
  /// The provider settings.
  ProviderSettings settings;
  /// Why the configuration path could not be found, when it could not (logged, not fatal).
  std::optional<Error> config_path_error;
  /// Obtains the bearer token.
  std::function<Result<std::string>()> bearer_token;
  /// The command's output (the result) and error stream (the program's diagnostics).
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  /// The logger of the dependencies. Where it writes debug records (--debug), the
  /// program's standard output of runs 1 and 3 goes to `err`, else nowhere.
  log::Logger logger;
  /// Whether the command's context has ended; a running program is then stopped.
  std::function<bool()> cancelled;
  /// The run's variables: TERRAFORM_BIN and TMPDIR.
  Environment vars;
};

/// The provider's name of the resource type: `name` with "quorix_" in front, unless it
/// begins with it already.
std::string ResourceTypeName(std::string_view name);

/// Exports the resource `id` of type `type_name` ("compute_v1_disk"); see the file comment.
/// Errors are plain errors with the texts of each step ("service terraform name is empty",
/// "obtain IAM token: %w", "%s %s: %w" for a failed run, "resource %q is not available in
/// the installed provider", …); a cause keeps its kind.
Status GetResource(std::string_view type_name, std::string_view id, const ExportEnvironment& env);

}  // namespace quorix::cli::terraform

#endif  // QUORIX_CLI_OUTPUT_TERRAFORM_EXPORT_H_
