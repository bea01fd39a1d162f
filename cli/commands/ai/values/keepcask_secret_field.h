// Writing a secrets-store reference into a request message by the name of its field, for
// request builders that hold the message as a generic one (the environment variables and
// S3 volumes of the job, endpoint and Duzezo specs share the field name "keepcask_secret").
//
//   Status s = SetKeepCaskSecretRef(*env_message, "keepcask_secret", env.keepcask_secret);
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_FIELD_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_FIELD_H_

#include <google/protobuf/message.h>

#include <optional>
#include <string_view>

#include "base/result.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"

namespace quorix::cli::ai {

/// The field of the environment variables and S3 settings of the job, endpoint and Duzezo
/// specs that holds a secret reference.
inline constexpr char kKeepCaskSecretField[] = "keepcask_secret";

/// Writes `ref` into the message field `field` of `message` (created when unset, which
/// selects it within a oneof): its "secret_id", then its "version_id". No reference writes
/// nothing. A message without the field is the invalid-argument error
/// "%q keepcask secret refs are not supported by this CLI build"; a field that cannot hold
/// a reference is an internal error.
Status SetKeepCaskSecretRef(google::protobuf::Message& message, std::string_view field,
                            const std::optional<KeepCaskSecretRef>& ref);

/// Sets the text field `field` of `message` to `value`; an empty value is skipped. A
/// message without such a text field is the internal error "field %q not found in <type>".
Status SetProtoStringField(google::protobuf::Message& message, std::string_view field,
                           std::string_view value);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_FIELD_H_
