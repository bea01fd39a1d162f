// The resource ID of a read command, from its positional argument or its --id flag.
//
//   Result<std::string> id = ResolveId(cmd.Name(), args, options.id);
//   if (!id) return Fail(id.error());
//   return RunGetJob(*id, deps);
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::ai {

/// The ID from `args` and the --id value `id_flag` of the command `name`, or the first error of
/// these steps, unchanged: positional arguments that cannot be sorted (bad input), input data among
/// them (an invalid argument: "<name> takes an ID only (an argument or --id), no input data"), a
/// positional ID that differs from `id_flag` (invalid argument).
Result<std::string> ResolveId(std::string_view name, Args args, std::string_view id_flag);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_RESOLVE_ID_H_
