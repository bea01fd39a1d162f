// The exit code of a run, decided once from the error it ended with.
//
// The kinds of the chain decide in a fixed order (an interrupt before configuration
// problems, bad input before invalid arguments, …); errors of API calls are decided by the
// platform's service-error details, then by their gRPC status:
//
//    0  success                        2  bad input, "^D"        3  invalid argument
//    4  configuration                  5  internal               6  cancelled by the user
//    7  authentication                 8  connection             130 "^C"
//   11-20 gRPC codes, 21-25 service-error details; 40 more for an auxiliary call.
#ifndef QUORIX_CLI_APP_ERRORS_EXIT_CODE_H_
#define QUORIX_CLI_APP_ERRORS_EXIT_CODE_H_

#include <grpcpp/support/status.h>

#include "base/error.h"
#include "base/result.h"

namespace quorix::cli::errors {

/// The command line's own kinds of failure, which the report tells without the request IDs
/// of the run's calls: the user's input or the program itself failed, not a call.
enum class OwnFailure { kBadInput, kInvalidArgument, kInternal, kCancelledByUser, kConnection };

/// Whether `err` holds a failure of `kind`, as the exit code counts it: an error of that
/// kind (BadInputError, InvalidArgumentError, InternalError, CancelledByUserError,
/// ConnectionError), or one the exit code counts as that kind. Bad input also holds a file
/// unfit for what it stands for (a FIFO or a device where a file belongs, a kubeconfig
/// whose aliases written out are too large: fs::UnfitFileError), a path that can name no
/// file (through a regular file, or too long: fs::SysError ENOTDIR or ENAMETOOLONG) and a
/// path the client cannot make absolute (BadPathError); an internal failure also holds another
/// user's lock file (fs::LockFileRefused) and the copy a cut write left
/// (fs::InterruptedWriteError).
bool Holds(const Error& err, OwnFailure kind);

/// Whether `err` holds a failure of any OwnFailure kind.
bool HoldsOwnFailure(const Error& err);

/// The process exit code of `err`.
int ExitCode(const Error& err);
/// 0 for success, else ExitCode of the error.
int ExitCode(const Status& status);

/// The exit code of a failed API call: the first service-error detail when it is a
/// resource-state, conflict, rate, quota or capacity detail (21-25), else the code of the
/// call's gRPC status (1 when the error carries none).
int CodeFromCallError(const Error& err);

/// The gRPC code of `err`: the status it carries (a call's, or a failed operation's), or
/// UNKNOWN when it carries none.
grpc::StatusCode StatusCodeOf(const Error& err);

/// Whether a failed update may be corrected by editing its input again: its status code
/// is InvalidArgument, NotFound, PermissionDenied, ResourceExhausted, FailedPrecondition
/// or OutOfRange.
bool CanBeRetriedWithNewInput(const Error& err);
/// False for success.
bool CanBeRetriedWithNewInput(const Status& status);

/// The cause of the first authentication error in the chain of `err`, or null when it
/// holds none (or one without a cause).
const Error* AuthenticationCause(const Error& err);

}  // namespace quorix::cli::errors

#endif  // QUORIX_CLI_APP_ERRORS_EXIT_CODE_H_
