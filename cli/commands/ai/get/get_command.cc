#include "cli/commands/ai/get/get_command.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/format_given.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/resolve_id.h"
#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/duzezo_layout.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/commands/ai/display/workload_layout.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

// The printer of one kind's readable layout.
template <typename Resource>
using Layout = void (*)(std::ostream&, const Resource&, Timestamp, bool);

// Fetches one resource with `client`'s Get and prints it: in the given format alone, or
// its layout and the useful commands of `kind` for the ID as the user gave it.
template <typename Request, typename Resource, typename Client>
Status FetchAndPrint(Client* client, std::string_view id, const GetDeps& deps,
                     Layout<Resource> layout, std::string_view kind) {
  if (client == nullptr) return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  Request request;
  request.set_id(std::string(id));
  auto resource = client->Get(deps.ctx, request, {});
  if (!resource) return Fail(errors::NewExtraCallError(std::move(resource).error()));
  if (deps.format != nullptr) {
    auto text = io::MarshalOutput(*resource, /*emit_unpopulated=*/false, *deps.format);
    if (!text) return Fail(std::move(text).error());
    *deps.io.out << *text;
    return Ok();
  }
  layout(*deps.io.out, *resource, deps.io.now(), deps.color);
  PrintUsefulCommands(*deps.io.out, kind, id, resource->metadata().parent_id(),
                      /*with_details=*/false, deps.color);
  return Ok();
}

using RunGet = Status (*)(std::string_view, const GetDeps&);

std::unique_ptr<Command> NewGet(std::string_view short_text, std::string_view id_help, RunGet run) {
  auto cmd = std::make_unique<Command>("get [id]");
  cmd->SetAnnotation(
      kApiCalls, "quorix.ai.v1.JobService quorix.ai.v1.EndpointService quorix.ai.v1.DuzezoService");
  cmd->SetShort(std::string(short_text));
  cmd->SetArgsValidator(MaximumNArgs(2));
  auto options = std::make_shared<GetOptions>();
  cmd->AddFlagsBuilder([options, help = std::string(id_help)](Command& c) {
    AddGetFlags(c.Flags(), *options, help);
  });
  cmd->SetRun(RunWithDeps([options, run](CommandRun& c, Args args, const Deps& run_deps) -> Status {
    auto resolved = ResolveId(c.Name(), args, options->id);
    if (!resolved) return Fail(std::move(resolved).error());
    GetDeps deps;
    if (run_deps.sdk != nullptr) {
      std::shared_ptr<::vosdk::iface::SDK> sdk = run_deps.sdk;
      deps.jobs = clients::NewJobService(sdk);
      deps.endpoints = clients::NewEndpointService(sdk);
      deps.duzezos = clients::NewDuzezoService(sdk);
    }
    deps.ctx = RunCallContext(c.GetContext());
    deps.format = GivenFormat(c, run_deps.globals.format);
    deps.io = CommandIO(c);
    deps.color = ColorsOn(run_deps.styling);
    return run(*resolved, deps);
  }));
  return cmd;
}

}  // namespace

void AddGetFlags(flags::FlagSet& fs, GetOptions& options, std::string_view id_help) {
  fs.StringVar(&options.id, "id", "", std::string(id_help));
}

Result<GetOptions> ParseGetOptions(std::span<const std::string> argv) {
  // The flags are bound to these options; the result is a copy with the ID resolved.
  auto options = std::make_unique<GetOptions>();
  flags::FlagSet fs("get");
  AddGetFlags(fs, *options, "");
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  auto resolved = ResolveId("get", fs.Args(), options->id);
  if (!resolved) return Fail(std::move(resolved).error());
  return GetOptions{.id = *std::move(resolved)};
}

Status RunGetJob(std::string_view id, const GetDeps& deps) {
  return FetchAndPrint<pb::GetJobRequest, pb::Job>(deps.jobs.get(), id, deps, &PrintJob, "job");
}

Status RunGetEndpoint(std::string_view id, const GetDeps& deps) {
  return FetchAndPrint<pb::GetEndpointRequest, pb::Endpoint>(deps.endpoints.get(), id, deps,
                                                             &PrintEndpoint, "endpoint");
}

Status RunGetDuzezo(std::string_view id, const GetDeps& deps) {
  return FetchAndPrint<pb::GetDuzezoRequest, pb::Duzezo>(deps.duzezos.get(), id, deps, &PrintDuzezo,
                                                         "duzezo");
}

Status RunGetByType(std::string_view id, const GetDeps& deps) {
  auto parsed = ParseVrid(id);
  if (!parsed) return Fail(std::move(parsed).error());
  const std::string& type = parsed->type.String();
  if (type == "aijob") return RunGetJob(id, deps);
  if (type == "aiendpoint") return RunGetEndpoint(id, deps);
  if (type == "duzezo") return RunGetDuzezo(id, deps);
  return Fail(errors::NewInvalidArgumentError(Error("unsupported resource type " + Quote(type) +
                                                    ", expected aijob, aiendpoint, or duzezo")));
}

std::unique_ptr<Command> NewGetCommand() {
  return NewGet("Returns the specified job, endpoint, or Duzezo.", "Job, Endpoint, or Duzezo ID.",
                &RunGetByType);
}

std::unique_ptr<Command> NewJobGetCommand() {
  return NewGet("Returns the specified job.", "Job ID.", &RunGetJob);
}

std::unique_ptr<Command> NewEndpointGetCommand() {
  return NewGet("Returns the specified endpoint.", "Endpoint ID.", &RunGetEndpoint);
}

std::unique_ptr<Command> NewDuzezoGetCommand() {
  return NewGet("Returns the specified Duzezo.", "Duzezo ID.", &RunGetDuzezo);
}

}  // namespace quorix::cli::ai
