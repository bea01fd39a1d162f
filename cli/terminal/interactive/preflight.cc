#include "cli/terminal/interactive/preflight.h"

#include <fmt/format.h>

#include <ostream>

#include "base/quote.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/output_failure.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/confirm.h"
#include "cli/terminal/interactive/console_lines.h"
#include "cli/terminal/interactive/term/tty.h"
#include "vosdk/conn/metadata.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"

namespace quorix::cli::interactive {
namespace {

namespace pbc = ::quorix::common::v1;
namespace grpcheader = ::vosdk::fieldmask::grpcheader;

constexpr char kNoPreflightCheck[] = "no-preflight-check";
constexpr char kDryRun[] = "dry-run";
constexpr char kAutoApprove[] = "auto-approve";
constexpr char kNoTerminalWarning[] =
    "Warning: The preflight check requires user approval, but no terminal is available. The "
    "operation will proceed without confirmation. From approximately November 2026, this will "
    "fail without --auto-approve. Add --auto-approve to your scripts to approve the operation "
    "explicitly.";

constexpr char kNoCheckWarning[] =
    "Warning: the service does not offer a preflight check: nothing was checked, and nothing "
    "was changed";

Error InvalidArgument(std::string text) {
  return Error::Of(errors::InvalidArgumentError{}, Error(std::move(text)));
}

// The context with the request's reset mask in its outgoing metadata, unless it has one.
Result<vosdk::conn::CallContext> WithResetMask(const vosdk::conn::CallContext& ctx,
                                               const google::protobuf::Message& request) {
  if (ctx.Outgoing().Has(grpcheader::MetadataName(grpcheader::kResetMaskHeader))) return ctx;
  Result<grpcheader::Metadata> mask = grpcheader::AddMessageResetMaskToOutgoingContext({}, request);
  if (!mask) return Fail(mask.error());
  vosdk::conn::Metadata outgoing = ctx.Outgoing();
  for (const auto& [name, value] : *mask) outgoing.Append(name, value);
  return ctx.WithOutgoing(std::move(outgoing));
}

// The service's words: on a terminal with their controls escaped (the details' line break
// kept), elsewhere as they came.
std::string DiagnosticText(const pbc::PreflightCheckDiagnostic& d, const term::Styling& styling) {
  std::string text = d.summary();
  if (!d.path().empty()) text += " (" + d.path() + ")";
  if (!d.details().empty()) text += "\n" + d.details();
  return styling.stderr_terminal ? EscapeControls(text) : text;
}

}  // namespace

void PreflightOptions::AddFlags(Command& cmd) {
  flags::FlagSet& set = cmd.Flags();
  set.BoolVar(&NoPreflightCheck, kNoPreflightCheck, false, "Skip the server-side preflight check.")
      .SetAnnotation(kMutuallyExclusiveFlag, {kDryRun, kAutoApprove});
  set.BoolVar(&DryRun, kDryRun, false,
              "Run only the server-side preflight check. Do not change the resource.")
      .SetAnnotation(kMutuallyExclusiveFlag, {kNoPreflightCheck, kAutoApprove});
  set.BoolVar(&AutoApprove, kAutoApprove, false,
              "Approve the operation when the preflight check requires user approval.")
      .SetAnnotation(kMutuallyExclusiveFlag, {kNoPreflightCheck, kDryRun});
  cmd.MarkFlagsMutuallyExclusive({kNoPreflightCheck, kDryRun, kAutoApprove});
}

bool ConfirmPreflight(const CommandRun& cmd) {
  Result<bool> answer = ReadConfirmation(cmd.InOrStdin(), cmd.ErrOrStderr(), io::StylingOf(cmd),
                                         "Approve the operation?", false);
  return answer.has_value() && *answer;
}

Result<bool> PreflightOptions::Run(const vosdk::conn::CallContext& ctx, const CommandRun& cmd,
                                   const google::protobuf::Message& request,
                                   pbc::PreflightCheckContext::Action action,
                                   const PreflightCheckFunc& check,
                                   const io::OutputFormat& format) const {
  if (int(NoPreflightCheck) + int(DryRun) + int(AutoApprove) > 1) {
    return Fail(InvalidArgument(
        "--dry-run, --no-preflight-check, and --auto-approve cannot be used together"));
  }
  if (NoPreflightCheck) return true;

  vosdk::conn::CallContext call_ctx = ctx;
  if (action == pbc::PreflightCheckContext::UPDATE) {
    Result<vosdk::conn::CallContext> with_mask = WithResetMask(ctx, request);
    if (!with_mask) return Fail(Error::Of(errors::InternalError{}, with_mask.error()));
    call_ctx = std::move(*with_mask);
  }
  pbc::PreflightCheckContext check_context;
  check_context.set_action(action);
  check_context.set_tool("cli");

  Result<std::shared_ptr<const PreflightResult>> result = check(call_ctx, check_context);
  if (!result) {
    if (vosdk::conn::CodeOf(&result.error()) == grpc::StatusCode::UNIMPLEMENTED) {
      // The service has no check. The operation goes on as without one; a dry run, which
      // asked for nothing but the check, says so rather than end as if it had passed.
      if (DryRun) WarnLine(cmd.ErrOrStderr(), io::StylingOf(cmd), kNoCheckWarning);
      return !DryRun;
    }
    return Fail(
        Error::Of(errors::ExtraCallError{}, Error::Wrap("preflight check failed", result.error())));
  }
  if (*result == nullptr || (*result)->ProtoReflect() == nullptr) {
    return Fail(
        Error::Of(errors::InternalError{}, Error("the server returned an empty preflight result")));
  }
  const PreflightResult& r = **result;

  std::ostream& err = cmd.ErrOrStderr();
  const term::Styling styling = io::StylingOf(cmd);
  bool failed = false;
  for (const pbc::PreflightCheckDiagnostic* d : r.GetDiagnostics()) {
    if (d == nullptr) continue;
    switch (d->severity()) {
      case pbc::PreflightCheckDiagnostic::ERROR:
        ErrorLine(err, styling, "Error: " + DiagnosticText(*d, styling));
        failed = true;
        break;
      case pbc::PreflightCheckDiagnostic::WARNING:
        WarnLine(err, styling, "Warning: " + DiagnosticText(*d, styling));
        break;
      case pbc::PreflightCheckDiagnostic::UNSPECIFIED:
        ErrorLine(err, styling, "Invalid preflight diagnostic: " + DiagnosticText(*d, styling));
        failed = true;
        break;
      default:
        ErrorLine(err, styling,
                  "Unknown preflight diagnostic severity: " + DiagnosticText(*d, styling));
        failed = true;
        break;
    }
  }

  if (DryRun) {
    Result<std::string> text =
        io::MarshalOutput(*r.ProtoReflect(), /*emit_unpopulated=*/false, format);
    if (!text) return Fail(text.error());
    std::ostream& out = cmd.OutOrStdout();
    out << *text << "\n";
    out.flush();
    if (out.fail()) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
  }
  if (action == pbc::PreflightCheckContext::UPDATE && !r.GetPathsRequireRecreate().empty()) {
    return Fail(InvalidArgument(fmt::format(
        "cannot update the resource: recreation is required for {}", r.GetPathsRequireRecreate())));
  }
  if (failed) return Fail(InvalidArgument("preflight check failed"));
  if (DryRun) return false;

  if (r.GetRequiresUserApproval() && !AutoApprove) {
    if (!term::IsTerminalStream(cmd.InOrStdin())) {
      WarnLine(err, styling, kNoTerminalWarning);
    } else if (!ConfirmPreflight(cmd)) {
      return Fail(Error::Of(errors::CancelledByUserError{}, Error("operation cancelled")));
    }
  }
  return true;
}

}  // namespace quorix::cli::interactive
