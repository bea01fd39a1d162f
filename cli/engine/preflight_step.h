// The server-side preflight check of a planned create or update.
//
// A service whose recipe names its preflight method (ServiceRecipe::preflight_method) has
// its create, update, edit and edit-by-name check the change on the server before they
// make it. The method's request holds a `context` (quorix.common.v1.PreflightCheckContext)
// beside the `metadata` and `spec` of the create or update request; its response holds the
// diagnostics, the paths whose change forces a recreation and whether the user must
// approve. The commands take --no-preflight-check, --dry-run and --auto-approve, and the
// check runs as cli/terminal/interactive/preflight.h tells:
//
//   PreflightStep preflight(package, service);   // inactive without a preflight method
//   preflight.AddFlags(cmd);
//   ...
//   Result<bool> go = preflight.Run(cmd, sdk, ctx, request, Action::CREATE, format);
//   if (!go) return Fail(go.error());
//   if (!*go) return Ok();   // a dry run
//
// A create's check goes out over the create's own SDK, so the method's parent-ID fill gives
// it the parent the create will get; an update's goes out over PreflightUpdateSDK, so that
// it carries the update's metadata as it stands, with the update's reset mask.
#ifndef QUORIX_CLI_ENGINE_PREFLIGHT_STEP_H_
#define QUORIX_CLI_ENGINE_PREFLIGHT_STEP_H_

#include <google/protobuf/message.h>

#include <memory>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/recipe.h"
#include "cli/output/output_format.h"
#include "cli/terminal/interactive/preflight.h"
#include "quorix/common/v1/preflight_check.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// The preflight flags and check of one command; see the file comment.
class PreflightStep {
 public:
  PreflightStep(const PackageRecipe& package, const ServiceRecipe& service);

  /// Whether the service has a preflight method: the recipe names it and the method table
  /// holds it.
  bool Active() const { return method_ != nullptr; }

  /// Adds the three preflight flags to `cmd` (nothing when inactive).
  void AddFlags(Command& cmd);

  /// Checks the planned change `request` (its `metadata` and `spec`); whether the caller
  /// makes its call; a dry run's result is printed in `format`. Inactive: true, no call.
  /// Errors: those of interactive::PreflightOptions::Run, and an InternalError when the
  /// schema lacks the method.
  Result<bool> Run(const CommandRun& cmd, const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                   const vosdk::conn::CallContext& ctx, const google::protobuf::Message& request,
                   ::quorix::common::v1::PreflightCheckContext::Action action,
                   const io::OutputFormat& format) const;

 private:
  const ServiceRecipe& service_;
  const vosdk::services::client::Method* method_ = nullptr;
  interactive::PreflightOptions options_;
};

/// The check's result read from any response with the fields `diagnostics`,
/// `paths_require_recreate` and `requires_user_approval`.
std::shared_ptr<const interactive::PreflightResult> ReflectedPreflightResult(
    std::unique_ptr<google::protobuf::Message> response);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_PREFLIGHT_STEP_H_
