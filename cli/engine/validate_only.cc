#include "cli/engine/validate_only.h"

#include "cli/aiassistant/assistant_config.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/validate/validator.h"
#include "vosdk/validate/violation.h"

namespace quorix::cli::engine {

bool ValidateOnlyMode(const Environment& env) {
  auto assistant = aiassistant::ReadAssistantEnv(env);
  return assistant && assistant->validate_only;
}

Status ValidateRequest(const google::protobuf::Message& request) {
  vosdk::validate::Validator validator;
  Status s = validator.Validate(request);
  if (s) return Ok();
  if (s.error().Is<vosdk::validate::CompilationError>())
    return Fail(errors::NewInternalError(Error::Wrap("create protovalidate validator", s.error())));
  return Fail(errors::NewBadInputError(Error::Wrap("validation failed", s.error())));
}

}  // namespace quorix::cli::engine
