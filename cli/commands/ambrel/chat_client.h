// ChatClient: one exchange with the assistant, behind an interface so that a test of the
// command's run answers without a server. The program's client is HttpChatClient
// (http_chat_client.h).
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_CLIENT_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_CLIENT_H_

#include <string_view>

#include "base/result.h"
#include "cli/commands/ambrel/chat_api.h"

namespace quorix::cli::ambrel {

class ChatClient {
 public:
  virtual ~ChatClient() = default;

  /// Sends `request` for the user whose bearer token is `token`; the decoded answer, or
  /// the exchange's error as the command reports it.
  virtual Result<ChatResponse> Send(const ChatRequest& request, std::string_view token) = 0;
};

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_CLIENT_H_
