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
#ifndef QUORIX_CLI_RUNTIME_ERRORS_ERRORS_H_
#define QUORIX_CLI_RUNTIME_ERRORS_ERRORS_H_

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

/// A service's failed answer whose trace ID the run recorded: the report lists the run's
/// IDs even when the error is also one of the program's own kinds (internal). Adds nothing
/// to the exit code.
struct TracedAnswerError : ErrorKind {};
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
template <typename E>
auto NewBadInputError(E&& e) {
  return internal::Classify<BadInputError>(std::forward<E>(e));
}
template <typename E>
auto NewInvalidArgumentError(E&& e) {
  return internal::Classify<InvalidArgumentError>(std::forward<E>(e));
}
template <typename E>
auto NewInternalError(E&& e) {
  return internal::Classify<InternalError>(std::forward<E>(e));
}
template <typename E>
auto NewCancelledByUserError(E&& e) {
  return internal::Classify<CancelledByUserError>(std::forward<E>(e));
}
template <typename E>
auto NewConnectionError(E&& e) {
  return internal::Classify<ConnectionError>(std::forward<E>(e));
}
template <typename E>
auto NewTracedAnswerError(E&& e) {
  return internal::Classify<TracedAnswerError>(std::forward<E>(e));
}
template <typename E>
auto NewExtraCallError(E&& e) {
  return internal::Classify<ExtraCallError>(std::forward<E>(e));
}

}  // namespace quorix::cli::errors

#endif  // QUORIX_CLI_RUNTIME_ERRORS_ERRORS_H_
