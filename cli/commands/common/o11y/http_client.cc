#include "cli/commands/common/o11y/http_client.h"

#include <charconv>
#include <string>

#include "cli/app/version/version.h"

namespace quorix::cli::o11y {
namespace {

int64_t ContentLength(const http::Response& response) {
  const std::string value = http::HeaderValue(response.headers, "Content-Length");
  int64_t n = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < 0) return -1;
  return n;
}

}  // namespace

log::Logger HTTPClient::GetLogger() {
  std::lock_guard lock(mu_);
  if (!logger_) logger_ = log::Logger();
  return *logger_;
}

Result<http::Response> HTTPClient::Do(const http::Request& request) {
  http::Request out = request;
  // A prefix that fails its check still leaves a usable text.
  const std::string agent = version::UserAgent().text;
  std::erase_if(out.headers, [](const auto& h) {
    std::string name = h.first;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "user-agent";
  });
  out.headers.emplace_back("User-Agent", agent);

  vosdk::conn::CancelScope scope;
  if (timeout_.count() > 0) {
    auto [bounded, cancel] = out.context.WithTimeout(
        std::chrono::duration_cast<vosdk::conn::CallContext::Clock::duration>(timeout_));
    out.context = std::move(bounded);
    scope = std::move(cancel);
  }

  log::Logger logger = GetLogger().With({{"url", out.url}, {"method", out.method}});
  const auto started = std::chrono::steady_clock::now();
  Result<http::Response> response = inner_->RoundTrip(out);
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - started);
  logger = logger.With({{"duration", elapsed}});
  if (response) {
    logger = logger.With({{"code", static_cast<int64_t>(response->status)},
                          {"content_length", ContentLength(*response)}});
    logger.Debug("http request finished");
  } else {
    logger.Error("http request failed", {{"error", response.error().Message()}});
  }
  return response;
}

}  // namespace quorix::cli::o11y
