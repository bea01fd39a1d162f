// The report of a failed run: one red error line and the configuration hints on the
// command's error stream, and the exit code.
//
//   Error: rpc error: code = NotFound desc = disk not found
//   request = 7f1c…
//
//   This issue may be linked to API request calls. The following information may be helpful while
//   debugging the issue:
//     Trace ID: 4bf92f…
//     Previous Request IDs: a1, b2
//
// Bad-request service errors are shown in the command's flag terms; the identifiers of
// the run's API calls are shown only for failures that are not the user's or the
// program's own (bad input, invalid arguments, internal, cancelled, connection), each
// counted as the exit code counts it (`Holds`, exit_code.h): a FIFO where the kubeconfig
// belongs is bad input to both.
#ifndef QUORIX_CLI_APP_ERRORS_REPORT_H_
#define QUORIX_CLI_APP_ERRORS_REPORT_H_

#include <string>
#include <vector>

#include "base/environment.h"
#include "base/error.h"
#include "cli/core/command.h"
#include "cli/core/run_record.h"
#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::errors {

/// What the configuration hints repeat of the command line (--profile and --config), and
/// the run the report ends.
struct ReportFlags {
  std::string profile;
  std::string config_path;
  /// The run's variables: the hint for an expired QUORIX_IAM_TOKEN reads them.
  Environment env;
  /// The run's record: the report is in its styling, on its error stream when no command
  /// is left.
  RunRecord run;
};

/// Prints the report of `err` for the failed command `cmd` (the run's error stream when null),
/// with the identifiers recorded in `container` (may be null) and the hints for `flags`,
/// and returns the exit code. An error whose text begins with "unknown command" counts as
/// bad input. Printing failures are ignored.
int ProcessError(Command* cmd, const headers::Container* container, const Error& err,
                 const ReportFlags& flags);

/// IDs joined by ", "; five or more shortened to the first two, "..." and the last two.
std::string PreviousIDs(const std::vector<std::string>& ids);

}  // namespace quorix::cli::errors

#endif  // QUORIX_CLI_APP_ERRORS_REPORT_H_
