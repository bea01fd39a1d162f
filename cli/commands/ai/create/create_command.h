// `ai job create` and `ai endpoint create`: one job or endpoint from flags alone, without
// prompts, for scripts, CI and agents. Failures end with a "Hints:" block of recovery
// steps, the error's kind (and so its exit code) unchanged.
//
//   quorix ai job create --image ubuntu:24.04 --container-command "python train.py"
//   quorix ai endpoint create --image IMAGE --container-port 8080 --auth token --async
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_CREATE_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_CREATE_COMMAND_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/core/command.h"
#include "cli/operationwait/options.h"

namespace quorix::cli::ai {

/// The `create` of the job group (false) or of the endpoint group (true), over a RunImpl
/// of its own.
std::unique_ptr<Command> CreateCmd(bool endpoint);

/// Runs one static create on `run`, whose flags are parsed: Init with a generated token,
/// then a dry run (with `validate_only`) or the create. Errors carry their hints, with
/// `program` as the program's name in the commands they show.
Status RunStaticCreate(RunImpl& run, const CreateDeps& deps, bool validate_only,
                       std::string_view program);

/// The long help of the create of `endpoint`'s kind, `program` in its example.
std::string StaticCreateLongDescription(bool endpoint, std::string_view program);

/// The hints for a failure of Init, chosen by the words of its text.
std::string StaticCreateInitHint(const Error& error, std::string_view program,
                                 std::string_view kind);
/// The hints for a failure after Init.
std::string StaticCreateRuntimeHint(std::string_view program, std::string_view kind);

/// `error` with an empty line and the Init hints after its text; the error stays wrapped.
Error DecorateStaticCreateInitError(const Error& error, std::string_view program,
                                    std::string_view kind);
/// The same with the hints for a failure after Init.
Error DecorateStaticCreateRuntimeError(const Error& error, std::string_view program,
                                       std::string_view kind);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_CREATE_COMMAND_H_
