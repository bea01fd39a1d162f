// The HTTP client of the logging commands: every request carries the CLI's user agent, is
// bounded by the client's time-out and is logged with its outcome.
//
//   auto client = std::make_shared<HTTPClient>(
//       std::make_shared<http::RoundTripper>(http::NewTransport(http::ProxyRule(deps.env)),
//                                            logger),
//       60s, logger);
#ifndef QUORIX_CLI_COMMANDS_COMMON_O11Y_HTTP_CLIENT_H_
#define QUORIX_CLI_COMMANDS_COMMON_O11Y_HTTP_CLIENT_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "cli/runtime/http/transport.h"

namespace quorix::cli::o11y {

/// See the file comment. Safe for concurrent use.
class HTTPClient : public http::Transport {
 public:
  /// Sends through `inner`; a positive `timeout` bounds each request. Without a logger,
  /// nothing is logged.
  HTTPClient(std::shared_ptr<http::Transport> inner, std::chrono::nanoseconds timeout,
             std::optional<log::Logger> logger = std::nullopt)
      : inner_(std::move(inner)), timeout_(timeout), logger_(std::move(logger)) {}

  /// Sets User-Agent, sends, logs "http request finished" (debug) or "http request failed"
  /// (error) with url, method, duration, code and content_length; returns what the inner
  /// transport gave.
  Result<http::Response> Do(const http::Request& request);
  Result<http::Response> RoundTrip(const http::Request& request) override { return Do(request); }

 private:
  log::Logger GetLogger();

  std::shared_ptr<http::Transport> inner_;
  std::chrono::nanoseconds timeout_;
  std::mutex mu_;
  std::optional<log::Logger> logger_;
};

}  // namespace quorix::cli::o11y

#endif  // QUORIX_CLI_COMMANDS_COMMON_O11Y_HTTP_CLIENT_H_
