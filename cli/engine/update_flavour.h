// The update flavour: methods named Update that answer an operation.
//
// An update reads its input into a request of its own and writes the flag-bound request
// onto it under the flag mask (the flags set to their defaults, `--labels-remove`, and
// `--clear-mask`). The mode is patch (only what the request sets and the mask names
// changes) or full (the request is the whole new state): `--patch` and `--full` decide,
// and without them input data means full. In patch mode the command sends its own reset
// mask in X-ResetMask, the input's leaf paths included, empty when there is nothing to
// reset; in full mode the typed client computes the mask from the request.
//
// `--labels-add` and `--labels-remove` change the current resource's labels, and
// `--diff` shows the change against the current resource and asks before sending it (an
// updater whose request has no resource metadata, a bulk update, has none of them). The
// current resource is fetched once, at its first use, by the ID of the request to send
// (so an ID given only in the input data serves too). In the assistant's validate-only
// mode the request is validated and nothing is called, not even the fetch.
//
// A service with a preflight method (preflight_step.h) checks the update on the server
// before the diff and the call; a dry run ends there.
//
// After the call the run ends as a create does: the operation's ID with `--async`,
// otherwise the wait and the updated resource (the final operation for a service without
// a Get). An Update that answers an alpha operation ends as the alpha flavours do
// (alpha_operation.h): the wrapper's quiet polling. The reset mask goes with the Update and
// its preflight check alone: the reads before and after it (the current resource, the
// operation's polls, the updated resource) carry none.
#ifndef QUORIX_CLI_ENGINE_UPDATE_FLAVOUR_H_
#define QUORIX_CLI_ENGINE_UPDATE_FLAVOUR_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/preflight_step.h"
#include "cli/engine/recipe.h"
#include "cli/engine/request_flags.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// The update flavour's own flags, defined on the command before its request flags.
struct UpdateFlags {
  bool patch = true;
  bool full = false;
  std::vector<std::string> clear_mask;
  bool diff = false;
  bool async = false;

  /// Defines --patch, --full, --clear-mask, --diff and --async on `cmd`. Without the
  /// service's Get (`resource_get` false) there is no --diff, and --async has the shorter
  /// text: the update prints the finished operation. A request that names no resource by
  /// its metadata (`names_resource` false: a bulk update) has no --diff either.
  /// An update that answers at once with what it changed (`answers_operation` false)
  /// has no --async.
  void Define(Command& cmd, bool resource_get = true, bool names_resource = true,
              bool answers_operation = true);
  /// Registers the exclusions of --labels with --labels-add and with --labels-remove;
  /// call once the request flags are merged into the command's flags.
  static void MarkLabelExclusions(Command& cmd, const RequestFlags& request_flags);
};

/// What an update run takes from the shared prologue.
struct UpdateRun {
  const PackageRecipe* package = nullptr;
  /// The Update method's table row and descriptor.
  const vosdk::services::client::Method* method = nullptr;
  const google::protobuf::MethodDescriptor* descriptor = nullptr;
  RequestFlags* request_flags = nullptr;
  std::shared_ptr<Deps> deps;
  /// The positional input text (the ID is in the flags already).
  std::string input;
  /// The flag-bound request, flags applied.
  std::unique_ptr<google::protobuf::Message> bound;
  /// The service's preflight check, run after the "grpc request" log and before the diff;
  /// null or inactive for none.
  const PreflightStep* preflight = nullptr;
};

/// Runs the update; see the file comment.
Status RunUpdate(const CommandRun& cmd, UpdateRun run, const UpdateFlags& flags);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_UPDATE_FLAVOUR_H_
