// Method commands: one command per API method, built from the method's descriptor.
//
// Building the command tree costs only the node: its use line (the method name in
// kebab case, " [id]" for the methods the profile gives a resource ID), the method's
// schema comment as short help, the recipe's example, the positional-argument check and
// three annotations. The flag set, the request schema (`input_json_schema`), the
// old-help template and the path of the method it calls (`api_method`, which the check
// of the whole tree against the schema reads) are made by a flags builder when the
// command runs, completes or shows its help: only then are the method's descriptors
// reached (which registers their file) and the request flags built.
//
// Every method command runs one prologue: the positional ID and input, the request flags
// applied, the input read and laid under the flags by the reset mask, and, when the
// assistant asks for validation only, the request validated and the run ended before any
// call. Then its flavour calls the method through the typed clients' generic runtime
// (vosdk/services/client, by the method's row of the package's method table) and prints
// the result in the format of --format:
//   - kRead: one call, the response printed; a Get of a service whose recipe names an
//     export type hands the resource to the export under --format terraform
//     (export_branch.h), and every other command refuses that format before any call;
//   - kList: a paging list (List, and the others the profile's `paged_lists` names) with
//     the modes --all (every page, merged) and -i (the paged screen); without them one
//     page, its next_page_token included;
//   - kCreate: the call answers an operation; --async prints its ID, otherwise the
//     operation is followed to its end (progress on a terminal) and the resource it names
//     is fetched with the service's Get and printed (the operation when it names none);
//     -i fills the request in by prompts before the call;
//   - kDelete: as kCreate without -i, and the operation's final message is printed: the
//     deleted resource is never fetched (the flavour of every operation method that
//     prints its operation under the profile's `operation_result`);
//   - kUpdate: methods named Update, and the schema's other updaters (update_flavour.h):
//     patch or full mode, the reset mask in X-ResetMask, relative label changes and
//     --diff against the current resource (a request without resource metadata names
//     none: it has neither), then the ending of kCreate;
//   - kOperation: the other operation methods (Start, Stop, ...): as kCreate without -i,
//     the resource the operation names fetched and printed.
// A create or update of a service whose recipe names a preflight method checks its change
// on the server before the call (preflight_step.h).
// A service without a Get prints the final operation where the others print the resource,
// and --async then has the shorter text. An operation that fails, whether the call answers
// it already done or the wait sees it end, fails the run the same way (ExtraCallError
// around the operation's error).
#ifndef QUORIX_CLI_ENGINE_METHOD_COMMAND_H_
#define QUORIX_CLI_ENGINE_METHOD_COMMAND_H_

#include <memory>
#include <optional>
#include <string_view>

#include "cli/core/command.h"
#include "cli/engine/flavour.h"
#include "cli/engine/recipe.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// One method command to build.
struct MethodSpec {
  const PackageRecipe* package = nullptr;
  const ServiceRecipe* service = nullptr;
  /// The method's row of the package's method table.
  const vosdk::services::client::Method* method = nullptr;
  /// The recipe's texts for the method; null for none.
  const MethodRecipe* recipe = nullptr;
  Flavour flavour = Flavour::kRead;
  /// Takes a resource ID (" [id]", at most 2 positional arguments, the --id resolution).
  bool id_argument = false;
};

/// The flavour of a method, or none when the engine builds no command for it (a method
/// the profile's `method_commands` leaves to hand-written code).
std::optional<Flavour> FlavourOf(const PackageProfile& profile,
                                 const vosdk::services::client::Method& method);

/// Whether the profile gives the method, built as `flavour`, a resource ID argument.
/// Decided from the method table alone: the use line is built before any descriptor is
/// registered.
bool TakesIdArgument(const PackageProfile& profile, const vosdk::services::client::Method& method,
                     Flavour flavour);

/// The command of `spec`; see the file comment. `spec`'s pointers must outlive it.
std::unique_ptr<Command> NewMethodCommand(const MethodSpec& spec);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_METHOD_COMMAND_H_
