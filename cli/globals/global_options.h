// The values of the global flags: a plain record.
//
// The entry binds a record of the run's own to the root's persistent flags before the
// command line is parsed, and hands it down in the root's context (run_globals.h): every
// run's Deps keep a copy (Deps::globals), the commands that run without the default hooks
// too, and the layers below take the fields they need as arguments. No record is
// process-wide (scripts/check-layers holds that). --debug and --color are not here: they
// are bound to the run's record (cli/core/run_record.h), which decides the run's logger
// and styling of them once.
#ifndef QUORIX_CLI_GLOBALS_GLOBAL_OPTIONS_H_
#define QUORIX_CLI_GLOBALS_GLOBAL_OPTIONS_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/output/output_format.h"

namespace quorix::cli {

struct GlobalOptions {
  std::string config_path;  // --config
  std::string profile;      // --profile
  std::string input_file;   // --file
  /// --format: the value the entry binds to the flag; the default "yaml" until bound.
  const io::OutputFormat* format = &io::OutputFormat::Default();
  bool insecure = false;                                        // --insecure
  std::string impersonate_service_account_id;                   // --impersonate-service-account-id
  bool no_browser = false;                                      // --no-browser
  std::chrono::nanoseconds timeout = std::chrono::seconds(60);  // --timeout
  std::chrono::nanoseconds auth_timeout = std::chrono::minutes(15);       // --auth-timeout
  std::chrono::nanoseconds per_retry_timeout = std::chrono::seconds(20);  // --per-retry-timeout
  std::chrono::nanoseconds operation_unreachable_timeout =
      std::chrono::minutes(10);  // --operation-unreachable-timeout
  uint32_t retries = 3;          // --retries
  bool no_check_update = false;  // --no-check-update
  bool no_progress = false;      // --no-progress
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_GLOBALS_GLOBAL_OPTIONS_H_
