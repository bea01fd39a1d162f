// The errors the AI commands' own files make from a text, each helper defined once for
// all of them (their files compile in shared batches, where file-scoped copies would
// clash).
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_ERROR_HELPERS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_ERROR_HELPERS_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace quorix::cli::ai {

/// An invalid-argument error with `message`.
Error InvalidArgument(std::string message);

/// An invalid-argument error "<what>: <the cause's message>", the cause kept.
Error InvalidBecause(std::string what, const Error& cause);

/// An internal error with `message`.
Error Internal(std::string message);

/// Ok while `out` is good; otherwise the internal error "<what>: write failed".
Status Written(std::ostream& out, std::string_view what);

/// `n` as a port number of a request, which are 32-bit (a larger number would arrive as
/// another port): the invalid-argument error "invalid port number <n>: out of range"
/// when it does not fit.
Result<int32_t> PortNumber(int64_t n);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_ERROR_HELPERS_H_
