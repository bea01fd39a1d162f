// Result<T>: a value or the Error that kept it from being made.
//
// Every fallible function returns Result<T> (or Status, for no value). Callers test
// it, pass the error on with context, or decide. No exceptions cross module boundaries.
//
//   Result<Vrid> Parse(std::string_view text);
//
//   auto id = vrid::Parse(text);
//   if (!id) return std::unexpected(Error::Wrap("parse parent id", id.error()));
#ifndef QUORIX_BASE_RESULT_H_
#define QUORIX_BASE_RESULT_H_

#include <version>
#if defined(__cpp_lib_expected)
#include <expected>
#else
// Only the fuzzing build (clang 14 over libstdc++ 12) gets here.
#include "base/internal/expected_fallback.h"
#endif

#include "base/error.h"

namespace quorix {

/// A value of type T, or the Error that kept it from being made.
template <typename T>
using Result = std::expected<T, Error>;

/// The outcome of an operation that yields no value.
using Status = std::expected<void, Error>;

/// The success value of a Status.
inline Status Ok() { return {}; }

/// Shorthand for `std::unexpected(Error(message))`.
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}
/// Shorthand for `std::unexpected(error)`.
inline std::unexpected<Error> Fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace quorix

#endif  // QUORIX_BASE_RESULT_H_
