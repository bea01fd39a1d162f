#include "cli/runtime/http/round_tripper.h"

#include <string>
#include <utility>

#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::http {
namespace {

using quorix::common::v1::Warning;
using quorix::common::v1::Warnings;

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Error IllegalAt(size_t offset) {
  return Error("illegal base64 data at input byte " + std::to_string(offset));
}

}  // namespace

Result<std::string> DecodeStdBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i < 4) {
      // A quantum cut short: the first byte that is missing or cannot stand there.
      for (size_t j = i; j < text.size(); ++j) {
        if (Base64Value(text[j]) < 0) return Fail(IllegalAt(j));
      }
      return Fail(IllegalAt(i));
    }
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && k >= 2) {
        // Padding only at the end of the text, and "x=" only as "==".
        if (k == 2 && text[i + 3] != '=') return Fail(IllegalAt(i + 2));
        if (i + 4 != text.size()) return Fail(IllegalAt(i + 4));
        pad = 4 - k;
        for (int r = k; r < 4; ++r) v[r] = 0;
        break;
      }
      v[k] = Base64Value(c);
      if (v[k] < 0) return Fail(IllegalAt(i + k));
    }
    uint32_t n =
        (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(n & 0xff);
    i += 4;
  }
  return out;
}

Result<std::vector<Warning>> ParseWarnings(std::string_view value) {
  Result<std::string> bytes = DecodeStdBase64(value);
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
