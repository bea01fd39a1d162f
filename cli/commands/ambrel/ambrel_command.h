// `ambrel`: questions to the platform's AI assistant, one at a time or as a chat.
//
// The client keeps only the session ID and the raw history of the last answer and sends
// them back unchanged. An answer may ask for approval before the assistant runs a command;
// the user approves, rejects or comments, and the answers go back in the next request.
//
// The command function parses the flags and arguments into AmbrelOptions and calls
// RunAmbrel with deps made of the context's Deps (the token, the profile's project), the
// HTTPS client (http_chat_client.h) and the command's RunIO; tests call RunAmbrel with a
// fake client, string streams and a fake prompter.
#ifndef QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "cli/commands/ambrel/chat_api.h"
#include "cli/commands/ambrel/chat_client.h"
#include "cli/commands/ambrel/chat_markdown.h"
#include "cli/commands/ambrel/http_chat_client.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "vosdk/auth/bearer_token.h"

namespace quorix::cli::ambrel {

/// The terms of the AI features, linked from the disclaimer.
inline constexpr std::string_view kAIFeaturesTermsURL =
    "https://docs.quorix.cloud/legal/specific-terms/ai-features";

/// The flags and arguments of `ambrel`.
struct AmbrelOptions {
  /// The arguments joined by single spaces.
  std::string prompt;
  /// The project asked about; the profile's parent ID when empty.
  std::string parent_id;
  /// A chat of message after message instead of one question.
  bool chat = false;
};

/// Binds --parent-id and --chat to `options`.
void AddAmbrelFlags(flags::FlagSet& fs, AmbrelOptions& options);

/// The options of the command line `argv` (flags and the words of the prompt), parsed as
/// the command parses them, without running anything; the parse's error.
Result<AmbrelOptions> ParseAmbrelOptions(std::span<const std::string> argv);

/// What `ambrel` runs on.
struct AmbrelDeps {
  std::shared_ptr<ChatClient> client;
  /// The current bearer token (Deps::BearerToken in the program, which signs in).
  std::function<Result<vosdk::auth::BearerToken>()> token;
  /// The profile's parent ID; empty without a profile.
  std::function<std::string()> profile_parent_id;
  log::Logger logger;
  /// How answers are drawn: colour (the output a terminal and colour on, in the program),
  /// its palette (from the background the terminal reports, chat_theme.h) and the wrap
  /// column (the terminal's width, else 140). The labels follow its colour.
  std::function<MarkdownStyle()> style;
  /// Messages and comments are read from `io.in`, approvals chosen with `io.prompter`.
  RunIO io;
};

/// The token first, then the project (flag, else profile), so that a missing sign-in is
/// reported before a missing project; then the disclaimer and the exchanges. One question
/// repeats its prompt with the approvals until an answer without any, whose text is
/// printed; a chat reads messages from `io.in` until an empty one (after approvals the
/// next request has an empty prompt). One question without a prompt is the
/// invalid-argument error, before anything else.
Status RunAmbrel(const AmbrelOptions& options, const AmbrelDeps& deps);

/// The command as the program adds it under the root.
std::unique_ptr<Command> NewAmbrelCommand();
/// The same command talking to another server; for tests only.
std::unique_ptr<Command> NewAmbrelCommandForTesting(Connection connection);

/// What an approval shows: the command with each flag on a line of its own, or the tool's
/// name and raw arguments when they hold no command. Control sequences are removed.
std::string ApprovalBody(const ApprovalRequest& approval);

/// Writes the "Your message …" line (in the input style when `color`), then reads `in`
/// to its end; the lines joined by "\n". A line longer than 64 KiB is an error.
Result<std::string> MultilineInput(std::istream& in, std::ostream& out, bool color);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_AMBREL_COMMAND_H_
