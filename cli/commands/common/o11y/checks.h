// Checks and error conversion of the logging commands.
#ifndef QUORIX_CLI_COMMANDS_COMMON_O11Y_CHECKS_H_
#define QUORIX_CLI_COMMANDS_COMMON_O11Y_CHECKS_H_

#include <string_view>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::o11y {

/// OK when `id` is a resource ID of type "project"; otherwise an invalid argument:
/// "--project-id contains invalid VRID: ..." or, for an ID of another type, the message
/// with the example that keeps the ID's routing code and weak ID behind "project-".
Status ValidateProjectID(std::string_view id);

/// An error whose text is `message`. A non-empty `trace_id` is first recorded in the run's
/// container of `ctx` (request ID and trace link empty) and the error marked as a traced
/// answer, so the error report ends with it; with an empty one the error is a plain one.
Error ErrorInfoToError(const vosdk::conn::CallContext& ctx, std::string_view message,
                       std::string_view trace_id);

}  // namespace quorix::cli::o11y

#endif  // QUORIX_CLI_COMMANDS_COMMON_O11Y_CHECKS_H_
