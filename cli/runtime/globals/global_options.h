// The values of the global flags, bound by the entry to the root's persistent flags.
//
// One record per process. The entry binds every field to its flag before the command
// line is parsed; everything that runs later reads the parsed values from here.
#ifndef QUORIX_CLI_RUNTIME_GLOBALS_GLOBAL_OPTIONS_H_
#define QUORIX_CLI_RUNTIME_GLOBALS_GLOBAL_OPTIONS_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/output/output_format.h"

namespace quorix::cli {

struct GlobalOptions {
  std::string config_path;  // --config
  std::string profile;      // --profile
  bool debug = false;       // --debug
  std::string input_file;   // --file
  /// --format: the process-wide value of io::GlobalOutputFormat().
  io::OutputFormat* format = &io::GlobalOutputFormat();
  bool insecure = false;                       // --insecure
  bool color = false;                          // --color (default computed at binding)
  std::string impersonate_service_account_id;  // --impersonate-service-account-id
  bool no_browser = false;                     // --no-browser
  std::chrono::nanoseconds timeout = std::chrono::seconds(60);            // --timeout
  std::chrono::nanoseconds auth_timeout = std::chrono::minutes(15);       // --auth-timeout
  std::chrono::nanoseconds per_retry_timeout = std::chrono::seconds(20);  // --per-retry-timeout
  std::chrono::nanoseconds operation_unreachable_timeout =
      std::chrono::minutes(10);  // --operation-unreachable-timeout
  uint32_t retries = 3;                                                   // --retries
  bool no_check_update = false;                                           // --no-check-update
  bool no_progress = false;                                               // --no-progress
};

/// The process's record.
GlobalOptions& Globals();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_RUNTIME_GLOBALS_GLOBAL_OPTIONS_H_
