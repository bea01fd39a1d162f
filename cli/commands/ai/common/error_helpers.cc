#include "cli/commands/ai/common/error_helpers.h"

#include <limits>
#include <utility>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

Error InvalidArgument(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

Error InvalidBecause(std::string what, const Error& cause) {
  return errors::NewInvalidArgumentError(Error::WithCause(what + ": " + cause.Message(), cause));
}

Error Internal(std::string message) { return errors::NewInternalError(Error(std::move(message))); }

Status Written(std::ostream& out, std::string_view what) {
  if (out) return Ok();
  return Fail(Internal(std::string(what) + ": write failed"));
}

Result<int32_t> PortNumber(int64_t n) {
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
    return Fail(InvalidArgument("invalid port number " + std::to_string(n) + ": out of range"));
  }
  return static_cast<int32_t>(n);
}

}  // namespace quorix::cli::ai
