// What of the schema a run that calls the API registers before its threads start
// (proto/descriptors.h): the files of the services it calls and what they import, and the
// files every call looks names up in. A generated command registers it from its flags
// builder (cli/engine/method_calls.h); a hand-written command that calls the API names its
// services in its kApiCalls annotation (cli/core/annotations.h), which the root's flags
// hook hands on to be registered before the run's first thread (main/root_command.cc):
// no run that calls the API registers the whole schema, and a run of such a command that
// makes no call (a help shown, `profile create --skip-auth`) registers none of it.
//
//   cmd->SetAnnotation(kApiCalls, "quorix.ai.v1.JobService quorix.ai.v1.EndpointService");
#ifndef QUORIX_CLI_APP_DEPS_CALL_SCHEMA_H_
#define QUORIX_CLI_APP_DEPS_CALL_SCHEMA_H_

#include <span>
#include <string_view>

namespace quorix::cli {

/// Registers, before the run's threads start, the files of `services` (full names of API
/// services or messages) and what they import, an error's details and the status they
/// come in, what an operation method answers and the services that poll it, and the token
/// exchange (proto::RegisterRunSchema).
void RegisterCallSchema(std::span<const std::string_view> services);

/// What RegisterCallSchema registers for the names that `annotation` (a kApiCalls value)
/// lists, separated by spaces, registered before the run's first thread starts
/// (proto::DeferRunSchema); nothing for an empty one.
void DeferAnnotatedCalls(std::string_view annotation);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_APP_DEPS_CALL_SCHEMA_H_
