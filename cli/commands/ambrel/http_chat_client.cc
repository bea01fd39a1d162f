#include "cli/commands/ambrel/http_chat_client.h"

#include <fmt/format.h>

#include <utility>

#include "cli/app/version/version.h"
#include "cli/core/run_record.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/http/endpoint.h"
#include "cli/runtime/http/round_tripper.h"
#include "cli/terminal/interactive/spinner.h"
#include "vosdk/defaults.h"

namespace quorix::cli::ambrel {

using vosdk::conn::CallContext;

std::string AgentURL(const Deps& deps, std::string_view base_url) {
  if (!base_url.empty()) return std::string(base_url) + std::string(kChatPath);
  const std::string endpoint = deps.sdk_config != nullptr
                                   ? http::Endpoint(*deps.sdk_config)
                                   : std::string(vosdk::DefaultAPIEndpoint());
  return "https://" + std::string(kAssistantHostLabel) + endpoint + std::string(kChatPath);
}

Result<ChatResponse> MakeRequest(const CallContext& ctx, const log::Logger& logger,
                                 std::ostream& out, const std::string& url,
                                 const http::HeaderList& headers, const ChatRequest& request,
                                 const Connection& connection) {
  logger.Debug("making request to an agent", {{"url", url}});
  auto [bounded, cancel] = ctx.WithTimeout(connection.timeout);
  http::Request req;
  req.method = "POST";
  req.url = url;
  req.body = EncodeChatRequest(request);
  req.headers = headers;
  const version::VersionText user_agent = version::UserAgent();
  if (user_agent.error) logger.Debug("build user agent", {{"error", *user_agent.error}});
  req.headers.emplace_back("User-Agent", user_agent.text);
  req.context = bounded;

  http::RoundTripper transport(connection.transport, logger);
  Result<http::Response> response = [&] {
    const auto stop = interactive::StartSpinner(
        RunRecordOf(ctx),
        {interactive::WithSpinnerWriter(out), interactive::WithSpinnerSuffix(" working on it")});
    Result<http::Response> r = transport.RoundTrip(req);
    stop();
    return r;
  }();
  cancel();
  if (!response)
    return Fail(errors::NewInternalError(Error::Wrap("send request", response.error())));
  logger.Debug("response status", {{"status", response->status}});
  if (response->status != 200) {
    return Fail(errors::NewInternalError(
        Error(fmt::format("send request: non-200 status code {}. Url: {}. Response body:\n{}",
                          response->status, url, response->body))));
  }
  auto decoded = DecodeChatResponse(response->body);
  if (!decoded) {
    return Fail(errors::NewInternalError(Error::Wrap("unmarshal response body", decoded.error())));
  }
  return decoded;
}

HttpChatClient::HttpChatClient(CallContext ctx, log::Logger logger, std::ostream& out,
                               std::string url, Connection connection)
    : ctx_(std::move(ctx)),
      logger_(std::move(logger)),
      out_(out),
      url_(std::move(url)),
      connection_(std::move(connection)) {}

Result<ChatResponse> HttpChatClient::Send(const ChatRequest& request, std::string_view token) {
  const http::HeaderList headers = {{"Content-Type", "application/json"},
                                    {"Authorization", "Bearer " + std::string(token)}};
  return MakeRequest(ctx_, logger_, out_, url_, headers, request, connection_);
}

}  // namespace quorix::cli::ambrel
