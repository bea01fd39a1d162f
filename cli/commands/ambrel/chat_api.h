// The assistant's chat exchange as JSON: the request the client posts and the response of
// a 200 answer.
//
// The conversation history belongs to the assistant service: the client keeps the raw
// JSON text of the last response's "history" and sends it back byte for byte, whatever
// value it holds.
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_API_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_API_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ambrel {

/// The type of every user approval.
inline constexpr std::string_view kUserApprovalType = "user_approval";

/// The user's answer to one approval request.
struct UserApproval {
  std::string type = std::string(kUserApprovalType);
  std::string tool_call_id;
  bool approved = false;
  /// Left out of the JSON when empty.
  std::string comment;

  bool operator==(const UserApproval&) const = default;
};

/// What the assistant asks the user to approve before it runs a tool.
struct ApprovalRequest {
  std::string type;
  std::string tool_call_id;
  std::string tool_name;
  /// Normally a JSON object {"command": "<command line>"}, as text.
  std::string tool_arguments;

  bool operator==(const ApprovalRequest&) const = default;
};

struct ChatRequest {
  std::string prompt;
  std::string project_id;
  std::string session_id;
  /// Raw JSON text, sent unchanged: "[]" on the first request, then the last response's.
  std::string history = "[]";
  /// Left out of the JSON when empty.
  std::vector<UserApproval> approvals;
};

struct ChatResponse {
  /// Markdown.
  std::string response;
  std::string session_id;
  /// Raw JSON text of the "history" member exactly as it came; "null" when there was none.
  std::string history = "null";
  std::vector<ApprovalRequest> approvals;
};

/// The JSON body of `request`: keys "prompt", "project_id", "session_id", "history",
/// "approvals" in that order. Invalid UTF-8 in the texts becomes U+FFFD.
std::string EncodeChatRequest(const ChatRequest& request);

/// Decodes the body of a 200 answer. Member names match in any letter case and unknown
/// members are ignored; a document that is not JSON, not an object (null counts as an
/// empty response) or has a member of the wrong type is an error.
Result<ChatResponse> DecodeChatResponse(std::string_view body);

/// The command line held by tool arguments of the form {"command": "<text>"}; empty when
/// they are not such an object or the command is empty.
std::string CommandOfToolArguments(std::string_view tool_arguments);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_API_H_
