// The error kinds of the command-line runtime that decide a run's exit code.
//
// A kind classifies an error anywhere in its chain; the entry picks the exit code once,
// when the run ends, from the kinds it finds:
//
//   return Fail(NewBadInputError(Error("invalid number of positional arguments")));
//   return NewInternalError(WriteOutput(cmd, resp));   // OK stays OK
//   if (err.Is<CancelledByUserError>()) ...
//
// A kind adds nothing to the text: the error reads exactly as its cause, and the cause
// stays reachable, so tests for other kinds see through it.
#ifndef QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_
#define QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_

#include <optional>
#include <utility>

#include "base/error.h"
#include "base/result.h"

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

namespace internal {

template <typename K>
Error Classify(Error cause) {
  return Error::Of(K{}, std::move(cause));
}

template <typename K, typename T>
Result<T> Classify(Result<T> result) {
  if (result) return result;
  return Fail(Classify<K>(std::move(result).error()));
}

template <typename K>
std::optional<Error> Classify(std::optional<Error> cause) {
  if (!cause) return std::nullopt;
  return Classify<K>(std::move(*cause));
}

}  // namespace internal

// Each constructor classifies an error, a failed Result or Status, or a present optional
// error; a success (or no error) is returned unchanged, so a call can be wrapped in place.

inline Error NewBadInputError(Error cause) {
  return internal::Classify<BadInputError>(std::move(cause));
}
template <typename T>
Result<T> NewBadInputError(Result<T> r) {
  return internal::Classify<BadInputError>(std::move(r));
}
inline std::optional<Error> NewBadInputError(std::optional<Error> cause) {
  return internal::Classify<BadInputError>(std::move(cause));
}

inline Error NewInvalidArgumentError(Error cause) {
  return internal::Classify<InvalidArgumentError>(std::move(cause));
}
template <typename T>
Result<T> NewInvalidArgumentError(Result<T> r) {
  return internal::Classify<InvalidArgumentError>(std::move(r));
}
inline std::optional<Error> NewInvalidArgumentError(std::optional<Error> cause) {
  return internal::Classify<InvalidArgumentError>(std::move(cause));
}

inline Error NewInternalError(Error cause) {
  return internal::Classify<InternalError>(std::move(cause));
}
template <typename T>
Result<T> NewInternalError(Result<T> r) {
  return internal::Classify<InternalError>(std::move(r));
}
inline std::optional<Error> NewInternalError(std::optional<Error> cause) {
  return internal::Classify<InternalError>(std::move(cause));
}

inline Error NewCancelledByUserError(Error cause) {
  return internal::Classify<CancelledByUserError>(std::move(cause));
}
template <typename T>
Result<T> NewCancelledByUserError(Result<T> r) {
  return internal::Classify<CancelledByUserError>(std::move(r));
}
inline std::optional<Error> NewCancelledByUserError(std::optional<Error> cause) {
  return internal::Classify<CancelledByUserError>(std::move(cause));
}

inline Error NewConnectionError(Error cause) {
  return internal::Classify<ConnectionError>(std::move(cause));
}
template <typename T>
Result<T> NewConnectionError(Result<T> r) {
  return internal::Classify<ConnectionError>(std::move(r));
}
inline std::optional<Error> NewConnectionError(std::optional<Error> cause) {
  return internal::Classify<ConnectionError>(std::move(cause));
}

inline Error NewExtraCallError(Error cause) {
  return internal::Classify<ExtraCallError>(std::move(cause));
}
template <typename T>
Result<T> NewExtraCallError(Result<T> r) {
  return internal::Classify<ExtraCallError>(std::move(r));
}
inline std::optional<Error> NewExtraCallError(std::optional<Error> cause) {
  return internal::Classify<ExtraCallError>(std::move(cause));
}

}  // namespace quorix::cli::errors

#endif  // QUORIX_CLI_INTERNAL_ERRORS_ERRORS_H_
