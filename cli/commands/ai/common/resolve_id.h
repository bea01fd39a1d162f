// The resource ID of a read command, from its positional argument or its --id flag.
//
//   Result<ResolvedId> resolved = ResolveId(cmd, args, options.id);
//   if (!resolved) return Fail(resolved.error());
//   auto client = NewJobService(resolved->deps->sdk);
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command.h"

namespace quorix::cli::ai {

/// A read command's dependencies and the ID it reads.
struct ResolvedId {
  std::shared_ptr<Deps> deps;
  std::string id;
};

/// The dependencies in `cmd`'s context and the ID from `args` and the --id value
/// `id_flag`, or the first error of these steps, unchanged: no dependencies (internal),
/// positional arguments that cannot be sorted (bad input), input data among them (an
/// invalid argument: "<name> takes an ID only (an argument or --id), no input data"), a
/// positional ID that differs from `id_flag` (invalid argument).
Result<ResolvedId> ResolveId(Command& cmd, Args args, std::string_view id_flag);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_
