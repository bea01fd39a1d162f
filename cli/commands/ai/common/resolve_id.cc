#include "cli/commands/ai/common/resolve_id.h"

#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

Result<ResolvedId> ResolveId(Command& cmd, Args args, std::string_view id_flag) {
  Result<std::shared_ptr<Deps>> deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(std::move(deps).error());
  Result<io::PositionalArgs> positional = io::ParsePositionalArgs(args);
  if (!positional) return Fail(std::move(positional).error());
  // A read by ID builds its request from the ID alone: input data would go nowhere.
  if (!positional->input.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error(std::string(cmd.Name()) + " takes an ID only (an argument or --id), no input data")));
  }
  Result<std::string> id = io::GetResourceID(positional->id, id_flag);
  if (!id) return Fail(std::move(id).error());
  return ResolvedId{.deps = std::move(*deps), .id = std::move(*id)};
}

}  // namespace quorix::cli::ai
