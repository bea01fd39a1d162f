// The assistant's validate-only mode: every method command validates its final request,
// as the call would send it (the parent ID filled from the profile), against the schema's
// rules and stops before any call, whatever its flavour.
#ifndef QUORIX_CLI_ENGINE_VALIDATE_ONLY_H_
#define QUORIX_CLI_ENGINE_VALIDATE_ONLY_H_

#include <google/protobuf/message.h>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::cli::engine {

/// Whether the assistant settings of `env` ask for validation only.
bool ValidateOnlyMode(const Environment& env);

/// Validates `request` against the validation rules of its message: a violation is a
/// BadInputError "validation failed: %w", a validator that cannot be built an
/// InternalError "create protovalidate validator: %w".
Status ValidateRequest(const google::protobuf::Message& request);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_VALIDATE_ONLY_H_
