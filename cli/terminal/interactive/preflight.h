// Server-side preflight checks of a planned create or update.
//
// Some services check a planned change before it is made: they answer with diagnostics
// (errors and warnings), the field paths whose change would force the resource to be
// recreated, and whether the user must approve. PreflightOptions adds the three flags that
// govern the check to a command and runs it before the command's real call:
//
//   PreflightOptions preflight;
//   preflight.AddFlags(cmd);
//   ...
//   Result<bool> go = preflight.Run(ctx, cmd, request, Action::UPDATE, check, format);
//   if (!go) return Fail(go.error());
//   if (!*go) return Ok();   // a dry run, or nothing to do
//   ... the real update ...
//
// Run prints the diagnostics (errors red, warnings yellow, on the error stream), refuses
// the operation when the check found errors or, for an update, a required recreation,
// prints the whole result in a dry run (in the run's --format), and asks for approval when
// the service wants it (on a terminal; without one it warns and goes on). A service
// without the check (Unimplemented) lets the operation go on unchecked; a dry run then
// warns that nothing was checked.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_PREFLIGHT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_PREFLIGHT_H_

#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"
#include "quorix/common/v1/preflight_check.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::interactive {

/// The result of a check: the diagnostics, the paths that force a recreation, whether the
/// user must approve, and the message itself (for printing).
class PreflightResult {
 public:
  virtual ~PreflightResult() = default;
  virtual std::vector<const ::quorix::common::v1::PreflightCheckDiagnostic*> GetDiagnostics()
      const = 0;
  virtual std::string GetPathsRequireRecreate() const = 0;
  virtual bool GetRequiresUserApproval() const = 0;
  /// The message; null when there is none.
  virtual const google::protobuf::Message* ProtoReflect() const = 0;
};

/// A PreflightResult over any response message with the fields of
/// quorix.common.v1.PreflightCheckResult (diagnostics, paths_require_recreate,
/// requires_user_approval); null for a null message.
template <typename T>
std::shared_ptr<const PreflightResult> PreflightResultOf(std::shared_ptr<const T> message) {
  class Adapter final : public PreflightResult {
   public:
    explicit Adapter(std::shared_ptr<const T> m) : m_(std::move(m)) {}
    std::vector<const ::quorix::common::v1::PreflightCheckDiagnostic*> GetDiagnostics()
        const override {
      std::vector<const ::quorix::common::v1::PreflightCheckDiagnostic*> out;
      for (const auto& d : m_->diagnostics()) out.push_back(&d);
      return out;
    }
    std::string GetPathsRequireRecreate() const override { return m_->paths_require_recreate(); }
    bool GetRequiresUserApproval() const override { return m_->requires_user_approval(); }
    const google::protobuf::Message* ProtoReflect() const override { return m_.get(); }

   private:
    std::shared_ptr<const T> m_;
  };
  if (message == nullptr) return nullptr;
  return std::make_shared<Adapter>(std::move(message));
}

/// Sends the check with the given context message; the result and the call's error.
using PreflightCheckFunc = std::function<Result<std::shared_ptr<const PreflightResult>>(
    const vosdk::conn::CallContext& ctx,
    const ::quorix::common::v1::PreflightCheckContext& check_context)>;

/// The flag values of one command; see the file comment.
struct PreflightOptions {
  bool NoPreflightCheck = false;
  bool DryRun = false;
  bool AutoApprove = false;

  /// Adds no-preflight-check, dry-run and auto-approve to the command's own flags, bound to
  /// the fields, mutually exclusive, each annotated with the other two names.
  void AddFlags(Command& cmd);

  /// Runs the check; whether the caller shall perform the operation. Errors:
  /// InvalidArgumentError ("--dry-run, --no-preflight-check, and --auto-approve cannot be
  /// used together", "cannot update the resource: recreation is required for %s",
  /// "preflight check failed"), InternalError (the reset mask; "the server returned an
  /// empty preflight result"), ExtraCallError "preflight check failed: %w",
  /// CancelledByUserError "operation cancelled", and the printing errors of a dry run,
  /// whose result is printed in `format`.
  Result<bool> Run(const vosdk::conn::CallContext& ctx, const CommandRun& cmd,
                   const google::protobuf::Message& request,
                   ::quorix::common::v1::PreflightCheckContext::Action action,
                   const PreflightCheckFunc& check, const io::OutputFormat& format) const;
};

/// Asks "Approve the operation?" (default no) on the command's error stream, reading its
/// input; the end of the input answers no.
bool ConfirmPreflight(const CommandRun& cmd);

/// The SDK for the preflight call of an update: the parent and tenant IDs are empty, so the
/// request goes out with the update's own metadata; everything else goes to `sdk`.
class PreflightUpdateSDK final : public vosdk::iface::SDKWithParentID {
 public:
  explicit PreflightUpdateSDK(std::shared_ptr<vosdk::iface::SDKWithParentID> sdk)
      : sdk_(std::move(sdk)) {}
  Status Close() override { return sdk_->Close(); }
  Result<std::shared_ptr<vosdk::conn::Connection>> Dial(
      const vosdk::conn::CallContext& ctx, const vosdk::conn::Address& address) override {
    return sdk_->Dial(ctx, address);
  }
  Result<vosdk::conn::Address> Resolve(const vosdk::conn::CallContext& ctx,
                                       const vosdk::conn::ServiceID& id) override {
    return sdk_->Resolve(ctx, id);
  }
  log::Logger GetLogger() const override { return sdk_->GetLogger(); }
  std::string ParentID() const override { return ""; }
  std::string TenantID() const override { return ""; }
  /// The wrapped SDK.
  const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk() const { return sdk_; }

 private:
  std::shared_ptr<vosdk::iface::SDKWithParentID> sdk_;
};

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_PREFLIGHT_H_
