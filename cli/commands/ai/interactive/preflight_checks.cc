#include "cli/commands/ai/interactive/preflight_checks.h"

namespace quorix::cli::ai {

Result<bool> CreateWithPreflight(InteractiveCreateImpl&, Command&, const InitWorkloadFunc&) {
  return false;
}

bool ShouldReturnToPreviewAfterCreateSetupError(const Error&) { return false; }

std::vector<InteractivePreflightCheck> RunPreflight(InteractiveCreateImpl&, Command&) { return {}; }

void PrintInteractivePreflightReport(std::ostream&, std::span<const InteractivePreflightCheck>) {}

std::string InteractiveCreateSetupSuggestion() { return ""; }

std::string InteractiveCreateFailureSuggestion(std::string_view) { return ""; }

std::string InteractiveCreateKindWord(const InteractiveCreateImpl&) { return "job"; }

Status DecorateCreateError(const InteractiveCreateImpl&, Status status) { return status; }

void PrintPostCreateVisibility(const InteractiveCreateImpl&, std::ostream&,
                               const google::protobuf::Message*) {}

}  // namespace quorix::cli::ai
