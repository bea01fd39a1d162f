#include "cli/commands/ai/create/wizard/interactive_create_impl.h"

#include <string>

#include "cli/app/errors/exit_code.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::ai {

void InteractiveCreateImpl::Warn(std::string_view text) const {
  if (deps.io.err != nullptr) io::PrintWarn(*deps.io.err, deps.styling, text);
}

Result<std::string> InputRequiredString(InteractiveCreateImpl& wizard, std::string_view label,
                                        std::string_view initial, std::string_view empty_warning) {
  while (true) {
    Result<std::string> answer = wizard.deps.io.prompter->Input(label, initial);
    if (!answer) return Fail(answer.error());
    std::string trimmed = TrimSpace(*answer);
    if (!trimmed.empty()) return trimmed;
    wizard.Warn(empty_warning);
  }
}

grpc::StatusCode GrpcStatusCode(const Error& err) { return errors::StatusCodeOf(err); }

bool IsContextDoneError(const Error& err) {
  if (err.Is<vosdk::conn::ContextCanceledError>() ||
      err.Is<vosdk::conn::ContextDeadlineExceededError>()) {
    return true;
  }
  const grpc::StatusCode code = GrpcStatusCode(err);
  return code == grpc::StatusCode::CANCELLED || code == grpc::StatusCode::DEADLINE_EXCEEDED;
}

bool ShouldReturnToPreviewAfterEditError(const Error& err) {
  if (IsContextDoneError(err)) return false;
  if (err.Is<errors::CancelledByUserError>()) return false;
  if (err.Is<errors::InvalidArgumentError>() || err.Is<errors::BadInputError>()) return true;
  // The service refused the values themselves: the user can change them and try again.
  return errors::CanBeRetriedWithNewInput(err);
}

}  // namespace quorix::cli::ai
