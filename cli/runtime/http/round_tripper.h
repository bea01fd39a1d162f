// A Transport that records, into the run's Container, what each HTTP response of the
// platform carries for support and for the warning printer: `x-request-id`, `x-trace-id`,
// `x-trace-ui`, and the warnings of `X-Quorix-Warnings-Bin` (each value the standard
// Base64 encoding, with padding, of one serialized quorix.common.v1.Warnings message).
//
//   auto transport = std::make_shared<RoundTripper>(NewTransport(ProxyRule(deps.env)),
//   deps.logger); Result<Response> r = transport->RoundTrip(request);   // request.context holds
//   the container
#ifndef QUORIX_CLI_RUNTIME_HTTP_ROUND_TRIPPER_H_
#define QUORIX_CLI_RUNTIME_HTTP_ROUND_TRIPPER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "cli/runtime/http/transport.h"
#include "quorix/common/v1/warning.pb.h"

namespace quorix::cli::http {

inline constexpr std::string_view kWarningsHeader = "X-Quorix-Warnings-Bin";

/// See the file comment.
class RoundTripper : public Transport {
 public:
  /// Decorates `next`; `logger` receives the records of every response.
  RoundTripper(std::shared_ptr<Transport> next, log::Logger logger)
      : next_(std::move(next)), logger_(std::move(logger)) {}

  /// Sends through `next`; when a response came back, records its entries (whatever its
  /// status) into the Container of `request.context`, if any. Returns what `next` gave.
  Result<Response> RoundTrip(const Request& request) override;

 private:
  std::shared_ptr<Transport> next_;
  log::Logger logger_;
};

/// The warnings of one header value: "decode: …" when it is not standard Base64 with
/// padding, "unmarshal: …" when the bytes are not a Warnings message.
Result<std::vector<quorix::common::v1::Warning>> ParseWarnings(std::string_view value);

}  // namespace quorix::cli::http

#endif  // QUORIX_CLI_RUNTIME_HTTP_ROUND_TRIPPER_H_
