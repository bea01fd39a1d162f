// The readable `get` commands of the AI workloads: `get` of the ai group shows the job,
// endpoint or Duzezo its ID names; `get` of the job, endpoint and duzezo groups shows one
// of that kind. The resource is shown in its readable layout followed by the block of
// useful commands for it, or, when --format was given, printed in that format alone.
//
//   quorix ai get aijob-e00abc
//   quorix ai endpoint get --id aiendpoint-e00abc --format json
#ifndef QUORIX_CLI_COMMANDS_AI_GET_GET_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AI_GET_GET_COMMAND_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "cli/output/output_format.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {

/// The flags of a get.
struct GetOptions {
  /// --id, or the ID given as the positional argument instead.
  std::string id;
};

/// Binds --id, with `id_help` as its help, to `options`.
void AddGetFlags(flags::FlagSet& fs, GetOptions& options, std::string_view id_help);

/// The options of the command line `argv` (flags, and the ID as a positional argument or
/// --id), parsed and the ID resolved as the command does it, without running anything; the
/// parse's error, or the ID's (see ResolveId).
Result<GetOptions> ParseGetOptions(std::span<const std::string> argv);

struct GetDeps {
  std::shared_ptr<::vosdk::services::ai::v1::JobService> jobs;
  std::shared_ptr<::vosdk::services::ai::v1::EndpointService> endpoints;
  std::shared_ptr<::vosdk::services::ai::v1::DuzezoService> duzezos;
  vosdk::conn::CallContext ctx;
  /// --format when it was given: the resource in it instead of the readable view.
  const io::OutputFormat* format = nullptr;
  /// Streams and the clock of the ages.
  RunIO io;
  /// The readable view's colours: ColorsOn of the run's styling.
  bool color = false;
};

/// Fetches job `id` and prints it; a failed Get is an auxiliary-call error.
Status RunGetJob(std::string_view id, const GetDeps& deps);
/// The same for an endpoint.
Status RunGetEndpoint(std::string_view id, const GetDeps& deps);
/// The same for a Duzezo.
Status RunGetDuzezo(std::string_view id, const GetDeps& deps);
/// The get of the kind that the type of `id` names (aijob, aiendpoint, duzezo); any other
/// ID, or one that does not parse, is an invalid-argument error before any call.
Status RunGetByType(std::string_view id, const GetDeps& deps);

/// `get [id]` of the ai group.
std::unique_ptr<Command> NewGetCommand();
/// `get [id]` of the job group.
std::unique_ptr<Command> NewJobGetCommand();
/// `get [id]` of the endpoint group.
std::unique_ptr<Command> NewEndpointGetCommand();
/// `get [id]` of the duzezo group.
std::unique_ptr<Command> NewDuzezoGetCommand();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_GET_GET_COMMAND_H_
