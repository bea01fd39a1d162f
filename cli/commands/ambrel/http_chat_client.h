// HttpChatClient: the program's ChatClient. Each exchange is a JSON POST to
// https://ambrel.<API endpoint>/api/v1/chat with the user's bearer token, under a spinner,
// bounded by a time-out; every failure is an internal error.
//
// The address receives the user's token, so nothing a user or the environment sets can
// redirect it: only test code gives another one (Connection::base_url).
#ifndef QUORIX_CLI_COMMANDS_AMBREL_HTTP_CHAT_CLIENT_H_
#define QUORIX_CLI_COMMANDS_AMBREL_HTTP_CHAT_CLIENT_H_

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "cli/commands/ambrel/chat_api.h"
#include "cli/commands/ambrel/chat_client.h"
#include "cli/runtime/http/transport.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::ambrel {

/// The host label of the assistant service in front of the API endpoint.
inline constexpr std::string_view kAssistantHostLabel = "ambrel.";
inline constexpr std::string_view kChatPath = "/api/v1/chat";
/// The bound of one whole exchange; answers can take long to compose.
inline constexpr std::chrono::seconds kRequestTimeout{300};

/// How the command reaches the assistant.
struct Connection {
  /// Scheme and host; empty: "https://" + kAssistantHostLabel + the profile's endpoint.
  std::string base_url;
  /// The transport under the CLI's recording wrapper; null: the command makes one through
  /// the run's proxy rule.
  std::shared_ptr<http::Transport> transport;
  std::chrono::nanoseconds timeout = kRequestTimeout;
};

/// The chat URL: `base_url` (or the assistant host under the profile's endpoint, the
/// platform's default endpoint without a configuration reader) and kChatPath.
std::string AgentURL(const Deps& deps, std::string_view base_url);

/// One exchange: posts `request` (with `headers` and the user agent) under a spinner on
/// `out`, bounded by `connection.timeout`; the decoded answer of a 200 response.
Result<ChatResponse> MakeRequest(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                 std::ostream& out, const std::string& url,
                                 const http::HeaderList& headers, const ChatRequest& request,
                                 const Connection& connection);

class HttpChatClient final : public ChatClient {
 public:
  /// Exchanges on `url` within `ctx`; the spinner draws on `out`, which outlives the client.
  HttpChatClient(vosdk::conn::CallContext ctx, log::Logger logger, std::ostream& out,
                 std::string url, Connection connection);

  /// MakeRequest with "Content-Type" and "Authorization: Bearer <token>".
  Result<ChatResponse> Send(const ChatRequest& request, std::string_view token) override;

 private:
  vosdk::conn::CallContext ctx_;
  log::Logger logger_;
  std::ostream& out_;
  std::string url_;
  Connection connection_;
};

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_HTTP_CHAT_CLIENT_H_
