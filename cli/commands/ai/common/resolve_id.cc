#include "cli/commands/ai/common/resolve_id.h"

#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

Result<std::string> ResolveId(std::string_view name, Args args, std::string_view id_flag) {
  Result<io::PositionalArgs> positional = io::ParsePositionalArgs(args);
  if (!positional) return Fail(std::move(positional).error());
  // A read by ID builds its request from the ID alone: input data would go nowhere.
  if (!positional->input.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error(std::string(name) + " takes an ID only (an argument or --id), no input data")));
  }
  return io::GetResourceID(positional->id, id_flag);
}

}  // namespace quorix::cli::ai
