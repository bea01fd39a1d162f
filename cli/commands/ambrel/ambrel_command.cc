#include "cli/commands/ambrel/ambrel_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <utility>

#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/commands/ambrel/chat_markdown.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/http/transport.h"
#include "cli/runtime/http/endpoint.h"
#include "cli/runtime/http/round_tripper.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/prompts.h"
#include "cli/terminal/interactive/spinner.h"
#include "cli/terminal/interactive/term/tty.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/runtime/version/version.h"
#include "vosdk/defaults.h"

namespace quorix::cli::ambrel {
namespace {

using vosdk::conn::CallContext;

constexpr std::string_view kLong =
    "Quorix Ambrel is an AI assistant that helps you navigate Quorix documentation, explore "
    "and manage project resources.\n"
    "\n"
    "- **Service & feature guidance:** explains Quorix services, their features, pricing and "
    "best-practice usage;\n"
    "- **Resource inspection:** lists or describes existing Quorix resources (VMs, storage "
    "buckets, etc.) in your projects;\n"
    "- **State-changing operations:** executes actions like creating Quorix resources, or "
    "starting and stopping VMs with explicit approval;\n"
    "- **Log analysis & diagnostics:** explores resource logs to identify issues, explain "
    "behavior, and provide operational insights.";

constexpr std::string_view kExample =
    "\n```\n"
    "$ {{ .CLIName }} ambrel 'List all buckets'\n"
    "```\n";

constexpr std::string_view kParentIDUsage =
    "Project ID for the AI request. Should be passed explicitly if not set in the profile.";

constexpr std::string_view kNoProject = "either --parent-id flag or profile.parent_id is required";

// A chat line may hold at most this many bytes before its line end.
constexpr size_t kMaxLineBytes = 64 * 1024;

// The two terminal styles: the input prompt (colour 31 of the 256-colour palette) and the
// assistant's labels (colour 29).
constexpr std::string_view kInputStyle = "\x1b[38;5;31m";
constexpr std::string_view kLabelStyle = "\x1b[38;5;29m";
constexpr std::string_view kStyleEnd = "\x1b[0m";

bool UseColor(const std::ostream& out) { return !io::NoColor() && io::IsTerminal(out); }

std::string Styled(std::string_view style, std::string_view text, const std::ostream& out) {
  if (!UseColor(out)) return std::string(text);
  std::string s(style);
  s += text;
  s += kStyleEnd;
  return s;
}

std::string Disclaimer() {
  return fmt::format(
      "*You are interacting with an AI assistant. AI can make mistakes.*\n\n"
      "[Our AI features and data processing policy]({}).",
      kAIFeaturesTermsURL);
}

// The look of rendered Markdown: colour only on a terminal, wrapped at its width (140
// columns when that cannot be read).
MarkdownStyle StyleFor(const std::ostream& out) {
  MarkdownStyle style;
  style.color = UseColor(out);
  style.wrap = 140;
  if (term::IsTerminalFd(STDOUT_FILENO)) {
    if (auto ws = term::GetWindowSize(STDOUT_FILENO); ws && ws->cols >= 1) style.wrap = ws->cols;
  }
  return style;
}

std::string RenderMarkdown(std::string_view markdown, const std::ostream& out) {
  Result<std::string> rendered = RenderChatMarkdown(markdown, StyleFor(out));
  return rendered ? *rendered : std::string(markdown);
}

// The answer comes from a server: its text is shown as data, never as terminal commands.
std::string RenderResponse(std::string_view markdown, const std::ostream& out) {
  return RenderMarkdown(textsafe::StripControlSequences(markdown), out);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out += text.substr(start, at - start);
    out += to;
    start = at + from.size();
  }
  out += text.substr(start);
  return out;
}

std::string ProjectOf(const Deps& deps, const std::string& parent_id) {
  if (!parent_id.empty()) return parent_id;
  // A run without a configuration reader has no profile to take a parent from.
  if (deps.sdk_config == nullptr) return std::string();
  return deps.sdk_config->ParentID();
}

// Removes the stream's end-of-input state so that a terminal can be read again after
// Ctrl+D; standard input's C stream keeps an end-of-file flag of its own.
void ResetEndOfInput(std::istream& in) {
  in.clear();
  if (&in == &std::cin) std::clearerr(stdin);
}

struct Run {
  std::string url;
  http::HeaderList headers;
  std::string project;
};

// The URL, the headers (which need a token) and the project, in that order: a missing
// sign-in is reported before a missing project.
Result<Run> Prepare(const Command& cmd, const std::string& parent_id,
                    const Connection& connection) {
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());
  Run run;
  run.url = AgentURL(**deps, connection.base_url);
  auto headers = ChatHeaders(RunCallContext(cmd.GetContext()), **deps);
  if (!headers) return Fail(headers.error());
  run.headers = std::move(*headers);
  run.project = ProjectOf(**deps, parent_id);
  if (run.project.empty())
    return Fail(errors::NewInvalidArgumentError(Error(std::string(kNoProject))));
  return run;
}

ChatRequest NextRequest(std::string prompt, const std::string& project,
                        const ChatResponse& response, std::vector<UserApproval> approvals) {
  ChatRequest next;
  next.prompt = std::move(prompt);
  next.project_id = project;
  next.session_id = response.session_id;
  next.history = response.history;
  next.approvals = std::move(approvals);
  return next;
}

struct Flags {
  std::string parent_id;
  bool chat = false;
};

std::unique_ptr<Command> Build(Connection connection) {
  auto flags = std::make_shared<Flags>();
  auto cmd = std::make_unique<Command>("ambrel [prompt]");
  cmd->SetShort("Quorix Ambrel AI Assistant");
  cmd->SetLong(Text::Borrowed(kLong));
  cmd->SetExample(Text::Borrowed(kExample));
  cmd->SetArgsValidator(ArbitraryArgs);
  cmd->Flags()
      .StringVar(&flags->parent_id, "parent-id", "", Text::Borrowed(kParentIDUsage))
      .SetAnnotation(kRequiredFlag, {"true"});
  cmd->Flags().BoolVar(&flags->chat, "chat", false, "Run in chat mode");
  cmd->SetRun([flags, connection = std::move(connection)](Command& c, Args args) -> Status {
    const log::Logger logger = io::CreateDefaultLogger();
    std::string prompt;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) prompt += ' ';
      prompt += args[i];
    }
    std::ostream& out = c.OutOrStdout();
    Result<std::string> result = flags->chat
                                     ? Chat(c, logger, out, prompt, flags->parent_id, connection)
                                     : Prompt(c, logger, out, prompt, flags->parent_id, connection);
    if (!result) return Fail(result.error());
    io::Printf(c, *result + "\n");
    return Ok();
  });
  return cmd;
}

}  // namespace

std::unique_ptr<Command> NewAmbrelCommand() { return Build(Connection{}); }

std::unique_ptr<Command> NewAmbrelCommandForTesting(Connection connection) {
  return Build(std::move(connection));
}

std::string AgentURL(const Deps& deps, std::string_view base_url) {
  if (!base_url.empty()) return std::string(base_url) + std::string(kChatPath);
  const std::string endpoint = deps.sdk_config != nullptr
                                   ? http::Endpoint(*deps.sdk_config)
                                   : std::string(vosdk::DefaultAPIEndpoint());
  return "https://" + std::string(kAssistantHostLabel) + endpoint + std::string(kChatPath);
}

Result<http::HeaderList> ChatHeaders(const CallContext& ctx, const Deps& deps) {
  auto token = deps.BearerToken(ctx);
  if (!token) return Fail(token.error());
  return http::HeaderList{{"Content-Type", "application/json"},
                          {"Authorization", "Bearer " + token->token}};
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

  http::RoundTripper transport(
      connection.transport != nullptr ? connection.transport : http::DefaultTransport(), logger);
  Result<http::Response> response = [&] {
    const auto stop = interactive::StartSpinner(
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

std::string ApprovalBody(const ApprovalRequest& approval) {
  const std::string command = CommandOfToolArguments(approval.tool_arguments);
  // An approval must show what it approves: without a command the raw arguments stand.
  if (!command.empty()) {
    return textsafe::StripControlSequences(ReplaceAll(command, "--", "\n  --"));
  }
  return textsafe::StripControlSequences(
      fmt::format("Tool: {}\nArguments:\n {}", approval.tool_name, approval.tool_arguments));
}

Result<std::vector<UserApproval>> ProcessApprovals(const Command& cmd, std::ostream& out,
                                                   const std::vector<ApprovalRequest>& approvals) {
  static const std::vector<std::string> kActions = {"Approve", "Reject", "Modify (add a comment)"};
  std::vector<UserApproval> answers;
  for (const ApprovalRequest& approval : approvals) {
    const std::string title = Styled(kLabelStyle, "\nAssistant asks for approval to execute:", out);
    if (Status s = io::WriterPrintln(out, "\n" + title + "\n" + ApprovalBody(approval) + "\n");
        !s) {
      return Fail(s.error());
    }
    auto action = interactive::SelectItem(cmd, "Do you approve this request?", kActions);
    if (!action) return Fail(action.error());
    UserApproval answer;
    answer.tool_call_id = approval.tool_call_id;
    switch (*action) {
      case 0:
        answer.approved = true;
        break;
      case 1:
        answer.approved = false;
        break;
      case 2: {
        if (Status s = io::WriterPrintln(out, Styled(kInputStyle, "Enter your comment: ", out));
            !s) {
          return Fail(s.error());
        }
        auto comment = MultilineInput(cmd.InOrStdin(), out, true);
        if (!comment) return Fail(comment.error());
        answer.approved = false;
        answer.comment = std::move(*comment);
        break;
      }
      default:
        return Fail(
            errors::NewInternalError(Error(fmt::format("invalid action index: {}", *action))));
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}

Result<std::string> MultilineInput(std::istream& in, std::ostream& out, bool styled) {
  const std::string label = fmt::format("Your message ({} on empty line to send):", "Ctrl+D");
  if (Status s = io::WriterPrintln(out, styled ? Styled(kInputStyle, label, out) : label); !s) {
    return Fail(s.error());
  }
  ResetEndOfInput(in);
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr) return std::string();
  std::string text;
  std::string line;
  bool any = false;
  auto finish_line = [&] {
    if (line.ends_with('\r')) line.pop_back();
    if (any) text += '\n';
    text += line;
    line.clear();
    any = true;
  };
  while (true) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') {
      finish_line();
      continue;
    }
    if (line.size() >= kMaxLineBytes) {
      return Fail(
          Error(fmt::format("read message: a line is longer than {} bytes", kMaxLineBytes)));
    }
    line += static_cast<char>(c);
  }
  if (!line.empty()) finish_line();
  // The end of input stays for the next reader to see afresh.
  ResetEndOfInput(in);
  return text;
}

Result<std::string> Prompt(const Command& cmd, const log::Logger& logger, std::ostream& out,
                           const std::string& prompt, const std::string& parent_id,
                           const Connection& connection) {
  if (prompt.empty()) {
    return Fail(errors::NewInvalidArgumentError(Error("prompt cannot be empty")));
  }
  auto run = Prepare(cmd, parent_id, connection);
  if (!run) return Fail(run.error());
  if (Status s = io::WriterPrintln(out, RenderMarkdown(Disclaimer(), out)); !s) {
    return Fail(s.error());
  }
  logger.Debug("Prompting agent", {{"projectId", run->project}, {"prompt", prompt}});
  const CallContext ctx = RunCallContext(cmd.GetContext());
  ChatRequest request;
  request.prompt = prompt;
  request.project_id = run->project;
  while (true) {
    auto response = MakeRequest(ctx, logger, out, run->url, run->headers, request, connection);
    if (!response) return Fail(response.error());
    if (response->approvals.empty()) return RenderResponse(response->response, out);
    auto answers = ProcessApprovals(cmd, out, response->approvals);
    if (!answers) return Fail(answers.error());
    request = NextRequest(prompt, run->project, *response, std::move(*answers));
  }
}

Result<std::string> Chat(const Command& cmd, const log::Logger& logger, std::ostream& out,
                         const std::string& prompt, const std::string& parent_id,
                         const Connection& connection) {
  auto run = Prepare(cmd, parent_id, connection);
  if (!run) return Fail(run.error());
  std::string message = prompt;
  if (message.empty()) {
    auto typed = MultilineInput(cmd.InOrStdin(), out, true);
    if (!typed) return Fail(errors::NewInternalError(typed.error()));
    message = std::move(*typed);
  }
  if (Status s = io::WriterPrintln(out, RenderMarkdown(Disclaimer(), out)); !s) {
    return Fail(s.error());
  }
  const CallContext ctx = RunCallContext(cmd.GetContext());
  ChatRequest request;
  request.prompt = message;
  request.project_id = run->project;
  while (!message.empty()) {
    logger.Debug("Prompting agent", {{"projectId", run->project}, {"prompt", message}});
    auto response = MakeRequest(ctx, logger, out, run->url, run->headers, request, connection);
    if (!response) return Fail(response.error());
    if (!response->approvals.empty()) {
      auto answers = ProcessApprovals(cmd, out, response->approvals);
      if (!answers) return Fail(answers.error());
      request = NextRequest("", run->project, *response, std::move(*answers));
      continue;
    }
    if (Status s = io::WriterPrintln(out, Styled(kLabelStyle, "\nAssistant response:", out)); !s) {
      return Fail(s.error());
    }
    if (Status s = io::WriterPrintln(out, RenderResponse(response->response, out)); !s) {
      return Fail(s.error());
    }
    auto typed = MultilineInput(cmd.InOrStdin(), out, true);
    if (!typed) return Fail(errors::NewInternalError(typed.error()));
    message = std::move(*typed);
    request = NextRequest(message, run->project, *response, {});
  }
  return std::string();
}

}  // namespace quorix::cli::ambrel
