// The guarded create of `ai create`: when the user chooses "Create", the workload is
// resolved once more in create mode and checked against the platform before anything is
// made: the project, its region, the subnet, the platform and preset, what only the
// backend can judge, and a dry-run create of the workload itself. The rows are printed as
// a report:
//
//   Preflight checks:
//     OK Project: using parent project project-e00a
//     Backend-authoritative Subnet: The backend uses or creates the default subnet ...
//     Fatal Compute resources: preset 2gpu is not available on platform gpu-h100-sxm
//       Suggestion: Choose a preset from the selected platform.
//
// A fatal row sends the wizard back to its preview with nothing created; otherwise the
// real create is sent, followed to its end, and the follow-up commands are printed. The
// checks write nothing: their only request that could is a create with dry_run set.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREFLIGHT_CHECKS_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREFLIGHT_CHECKS_H_

#include <google/protobuf/message.h>

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"

namespace quorix::cli::ai {

/// The severities of a preflight row, as stored.
inline constexpr char kPreflightOk[] = "ok";
inline constexpr char kPreflightWarning[] = "warning";
inline constexpr char kPreflightFatal[] = "fatal";
inline constexpr char kPreflightBackendAuthoritative[] = "backend-authoritative";

/// One row of the report; an empty suggestion prints no suggestion line.
struct InteractivePreflightCheck {
  std::string severity;
  std::string name;
  std::string message;
  std::string suggestion;

  bool operator==(const InteractivePreflightCheck&) const = default;
};

/// Resolves the workload again; true asks it to draw an endpoint's token when it needs one.
using InitWorkloadFunc = std::function<Status(bool generate_token)>;

/// Re-resolves the workload with `init_workload` in create mode, runs the checks, prints
/// the report and, without a fatal row, creates the workload and follows it. False with no
/// error: back to the preview, nothing created. True: a create was sent, and its
/// (decorated) error or none. An error with false ends the wizard as well.
Result<bool> CreateWithPreflight(InteractiveCreateImpl& wizard,
                                 const InitWorkloadFunc& init_workload);
/// Whether a failure of the create-mode resolution goes back to the preview (as a one-row
/// report) instead of ending the wizard.
bool ShouldReturnToPreviewAfterCreateSetupError(const Error& err);

/// The checks of the current values, in report order.
std::vector<InteractivePreflightCheck> RunPreflight(InteractiveCreateImpl& wizard);
/// Prints the report on `out` (nothing for no rows); write failures are ignored.
void PrintInteractivePreflightReport(std::ostream& out,
                                     std::span<const InteractivePreflightCheck> checks);

/// The recovery text of a setup problem (profile, parent project).
std::string InteractiveCreateSetupSuggestion();
/// The recovery text of a failed create of `kind` ("job", "endpoint" or "duzezo").
std::string InteractiveCreateFailureSuggestion(std::string_view kind);
/// The wizard's kind word for those texts: "duzezo", "endpoint" or "job".
std::string InteractiveCreateKindWord(const InteractiveCreateImpl& wizard);

/// The real create's failure with the failure suggestion after its text; the error stays
/// wrapped, so its kind and status still decide the exit code. Success stays success.
Status DecorateCreateError(const InteractiveCreateImpl& wizard, Status status);
/// Prints where to follow a created job or endpoint `resource` on `out`; nothing when it
/// has no ID.
void PrintPostCreateVisibility(const InteractiveCreateImpl& wizard, std::ostream& out,
                               const google::protobuf::Message* resource);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREFLIGHT_CHECKS_H_
