// The error kinds of the command-line runtime that decide a run's exit code.
//
// A kind classifies an error anywhere in its chain; the entry picks the exit code once,
// when the run ends, from the kinds it finds:
//
//   return Fail(Error::Of(BadInputError{}, Error("invalid number of positional arguments")));
//   if (err.Is<CancelledByUserError>()) ...
#ifndef QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_
#define QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_

#include "base/error.h"

namespace quorix::cli::errors {

/// The user's input (arguments, flags, documents) cannot be used: exit code 2.
struct BadInputError : ErrorKind {};

/// The input is well formed but contradicts itself or the resource: exit code 3.
struct InvalidArgumentError : ErrorKind {};

/// The program itself failed (a bug, an impossible state): exit code 5.
struct InternalError : ErrorKind {};

/// The user declined to go on: exit code 6.
struct CancelledByUserError : ErrorKind {};

/// The platform could not be reached: exit code 8.
struct ConnectionError : ErrorKind {};

/// A call made before the command's own call failed (fetching the current resource for
/// a diff or an export): the call's exit code raised by 40.
struct ExtraCallError : ErrorKind {};

}  // namespace quorix::cli::errors

#endif  // QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_
