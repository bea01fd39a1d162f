// Method commands: one command per API method, built from the method's descriptor.
//
// Building the command tree costs only the node: its use line (the method name in
// kebab case, " [id]" for the methods the profile gives a resource ID), the method's
// schema comment as short help, the recipe's example, the positional-argument check and
// three annotations. The flag set, the request schema (`input_json_schema`) and the
// old-help template are made by a flags builder when the command runs, completes or
// shows its help: only then are the method's descriptors reached (which registers their
// file) and the request flags built.
//
// Every method command runs one prologue: the positional ID and input, the request flags
// applied, the input read and laid under the flags by the reset mask, and, when the
// assistant asks for validation only, the request validated and the run ended before any
// call. Then its flavour calls the method through the typed clients' generic runtime
// (vosdk/services/client, by the method's row of the package's method table) and prints
// the result in the format of --format:
//   - kRead: one call, the response printed;
//   - kList: a paging List with the modes --all (every page, merged) and -i (the paged
//     screen); without them one page, its next_page_token included;
//   - kCreate: the call answers an operation; --async prints its ID, otherwise the
//     operation is followed to its end (progress on a terminal) and the resource it names
//     is fetched with the service's Get and printed (the operation when it names none);
//     -i fills the request in by prompts before the call;
//   - kDelete: as kCreate without -i, and the operation's final message is printed: the
//     deleted resource is never fetched;
//   - kUpdate: methods named Update (update_flavour.h): patch or full mode, the reset
//     mask in X-ResetMask, relative label changes and --diff against the current
//     resource, then the ending of kCreate;
//   - kOperation: the other operation methods (Start, Stop, ...): as kCreate without -i,
//     the resource the operation names fetched and printed.
// An operation that fails, whether the call answers it already done or the wait sees it
// end, fails the run the same way (ExtraCallError around the operation's error).
#ifndef QUORIX_CLI_GENERATED_ENGINE_METHOD_COMMAND_H_
#define QUORIX_CLI_GENERATED_ENGINE_METHOD_COMMAND_H_

#include <memory>
#include <optional>
#include <string_view>

#include "cli/core/command.h"
#include "cli/generated/engine/recipe.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// The flavours of method commands; see the file comment.
enum class Flavour {
  kRead,
  kList,
  kCreate,
  kDelete,
  kUpdate,
  kOperation,
};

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

/// The flavour of a method, or none when the engine builds no command for it yet (the
/// alpha operation methods).
std::optional<Flavour> FlavourOf(const Profile& profile,
                                 const vosdk::services::client::Method& method);

/// Whether the profile gives the method a resource ID argument.
bool TakesIdArgument(const Profile& profile, std::string_view method_name);

/// The command of `spec`; see the file comment. `spec`'s pointers must outlive it.
std::unique_ptr<Command> NewMethodCommand(const MethodSpec& spec);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_GENERATED_ENGINE_METHOD_COMMAND_H_
