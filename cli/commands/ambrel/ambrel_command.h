// `ambrel`: questions to the platform's AI assistant, one at a time or as a chat.
//
// Each exchange is a JSON POST to https://ambrel.<API endpoint>/api/v1/chat with the
// user's bearer token. The client keeps only the session ID and the raw history of the
// last answer and sends them back unchanged. An answer may ask for approval before the
// assistant runs a command; the user approves, rejects or comments, and the answers go
// back in the next request.
//
// The address receives the user's token, so nothing a user or the environment sets can
// redirect it: only test code reaches another one (NewAmbrelCommandForTesting).
#ifndef QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "cli/commands/ambrel/chat_api.h"
#include "cli/core/command.h"
#include "cli/runtime/deps/deps.h"
#include "cli/runtime/http/transport.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::ambrel {

/// The host label of the assistant service in front of the API endpoint.
inline constexpr std::string_view kAssistantHostLabel = "ambrel.";
inline constexpr std::string_view kChatPath = "/api/v1/chat";
/// The bound of one whole exchange; answers can take long to compose.
inline constexpr std::chrono::seconds kRequestTimeout{300};
/// The terms of the AI features, linked from the disclaimer.
inline constexpr std::string_view kAIFeaturesTermsURL =
    "https://docs.quorix.cloud/legal/specific-terms/ai-features";

/// How the command reaches the assistant.
struct Connection {
  /// Scheme and host; empty: "https://" + kAssistantHostLabel + the profile's endpoint.
  std::string base_url;
  /// The transport under the CLI's recording wrapper; null: the default transport.
  std::shared_ptr<http::Transport> transport;
  std::chrono::nanoseconds timeout = kRequestTimeout;
};

/// The command as the program adds it under the root.
std::unique_ptr<Command> NewAmbrelCommand();
/// The same command talking to another server; for tests only.
std::unique_ptr<Command> NewAmbrelCommandForTesting(Connection connection);

/// The chat URL: `base_url` (or the assistant host under the profile's endpoint, the
/// platform's default endpoint without a configuration reader) and kChatPath.
std::string AgentURL(const Deps& deps, std::string_view base_url);

/// "Content-Type" and "Authorization" with the current bearer token; the token's error
/// unchanged.
Result<http::HeaderList> ChatHeaders(const vosdk::conn::CallContext& ctx, const Deps& deps);

/// One exchange: posts `request` (with `headers` and the user agent) under a spinner on
/// `out`, bounded by `connection.timeout`; the decoded answer of a 200 response.
Result<ChatResponse> MakeRequest(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                 std::ostream& out, const std::string& url,
                                 const http::HeaderList& headers, const ChatRequest& request,
                                 const Connection& connection);

/// What an approval shows: the command with each flag on a line of its own, or the tool's
/// name and raw arguments when they hold no command. Control sequences are removed.
std::string ApprovalBody(const ApprovalRequest& approval);

/// Asks the user about each approval request in order (a selection on the command's
/// input and output); the answers in the same order.
Result<std::vector<UserApproval>> ProcessApprovals(const Command& cmd, std::ostream& out,
                                                   const std::vector<ApprovalRequest>& approvals);

/// Writes the "Your message …" line (in the input style when `styled`), then reads `in`
/// to its end; the lines joined by "\n". A line longer than 64 KiB is an error.
Result<std::string> MultilineInput(std::istream& in, std::ostream& out, bool styled);

/// One question and its rendered answer.
Result<std::string> Prompt(const Command& cmd, const log::Logger& logger, std::ostream& out,
                           const std::string& prompt, const std::string& parent_id,
                           const Connection& connection);

/// The chat: message after message until an empty one; the empty text.
Result<std::string> Chat(const Command& cmd, const log::Logger& logger, std::ostream& out,
                         const std::string& prompt, const std::string& parent_id,
                         const Connection& connection);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_
