// The export branch of the get commands: with the output kind "terraform", a get command
// of a service whose recipe names an export type (`ServiceRecipe::export_name`) hands the
// resource to the infrastructure-code export (cli/output/terraform) after its read
// instead of printing it. Every other method command refuses that kind before it calls
// anything, so that no create, update or delete takes effect only to fail at printing.
#ifndef QUORIX_CLI_ENGINE_EXPORT_BRANCH_H_
#define QUORIX_CLI_ENGINE_EXPORT_BRANCH_H_

#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::engine {

/// Whether `format` (the run's --format) selects the export ("terraform").
bool ExportRequested(const io::OutputFormat& format);

/// The ID to export: the `id` of the request that was sent (so an ID given only in the
/// input data serves as well as --id or the positional ID); empty when it has none.
std::string ExportId(const google::protobuf::Message& request);

/// Exports the resource `id` of the provider's type `export_name` ("vpc_v1_route_table")
/// through the external program, its configuration written to the command's output. The
/// provider settings come from the run's dependencies and their global flags, the bearer
/// token from the dependencies (with `ctx`). The export's errors are returned unchanged.
Status ExportResource(const CommandRun& cmd, const Deps& deps, const vosdk::conn::CallContext& ctx,
                      std::string_view export_name, std::string_view id);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_EXPORT_BRANCH_H_
