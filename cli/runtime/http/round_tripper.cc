#include "cli/runtime/http/round_tripper.h"

#include <string>
#include <utility>

#include "base/base64.h"
#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::http {
namespace {

using quorix::common::v1::Warning;
using quorix::common::v1::Warnings;

}  // namespace

Result<std::vector<Warning>> ParseWarnings(std::string_view value) {
  Result<std::string> bytes = Base64Decode(value);
  if (!bytes) return Fail(Error::Wrap("decode", bytes.error()));
  Warnings message;
  if (!message.ParseFromString(*bytes)) {
    return Fail(Error("unmarshal: cannot parse invalid wire-format data"));
  }
  return std::vector<Warning>(message.warnings().begin(), message.warnings().end());
}

Result<Response> RoundTripper::RoundTrip(const Request& request) {
  Result<Response> response = next_->RoundTrip(request);
  if (!response) return response;

  const std::string request_id = HeaderValue(response->headers, "x-request-id");
  const std::string trace_id = HeaderValue(response->headers, "x-trace-id");
  const std::string trace_url = HeaderValue(response->headers, "x-trace-ui");
  log::Logger logger = logger_;
  if (!request_id.empty()) logger = logger.With({{"x-request-id", request_id}});
  if (!trace_id.empty()) logger = logger.With({{"x-trace-id", trace_id}});
  if (!trace_url.empty()) logger = logger.With({{"x-trace-ui", trace_url}});
  logger.Info("got headers from the service");

  std::shared_ptr<Warnings> warnings;
  for (const std::string& value : HeaderValues(response->headers, kWarningsHeader)) {
    Result<std::vector<Warning>> parsed = ParseWarnings(value);
    if (!parsed) {
      logger_.Debug("failed to parse warnings", {{"error", parsed.error().Message()}});
      continue;
    }
    if (!warnings) warnings = std::make_shared<Warnings>();
    for (Warning& w : *parsed) *warnings->add_warnings() = std::move(w);
  }

  if (auto container = headers::ContainerFromContext(request.context)) {
    container->AddHeaders(request_id, trace_id, trace_url);
    container->AddTrailers(std::move(warnings));
  }
  return response;
}

}  // namespace quorix::cli::http
