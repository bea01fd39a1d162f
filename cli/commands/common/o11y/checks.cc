#include "cli/commands/common/o11y/checks.h"

#include <fmt/format.h>

#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/container.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::o11y {

Status ValidateProjectID(std::string_view id) {
  auto parsed = vosdk::vrid::Parse(id);
  if (!parsed) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap("--project-id contains invalid VRID", parsed.error())));
  }
  if (parsed->type.String() == "project") return Ok();
  return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
      "--project-id must contains a valid VRID with a \"project\" type. Example: project-{}{}",
      parsed->routing_code.String(), parsed->weak_id.String()))));
}

Error ErrorInfoToError(const vosdk::conn::CallContext& ctx, std::string_view message,
                       std::string_view trace_id) {
  if (trace_id.empty()) return Error(std::string(message));
  if (auto container = headers::ContainerFromContext(ctx)) {
    container->AddHeaders("", std::string(trace_id), "");
  }
  return errors::NewTracedAnswerError(Error(std::string(message)));
}

}  // namespace quorix::cli::o11y
