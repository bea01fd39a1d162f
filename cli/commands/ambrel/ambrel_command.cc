#include "cli/commands/ambrel/ambrel_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <streambuf>
#include <utility>
#include <vector>

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ambrel/chat_theme.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/styling.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/term/background.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::ambrel {
namespace {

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
constexpr term::Style kInputStyle = {term::Foreground256(31), term::Params{term::kReset}};
constexpr term::Style kLabelStyle = {term::Foreground256(29), term::Params{term::kReset}};

std::string Disclaimer() {
  return fmt::format(
      "*You are interacting with an AI assistant. AI can make mistakes.*\n\n"
      "[Our AI features and data processing policy]({}).",
      kAIFeaturesTermsURL);
}

// The program's look of rendered Markdown (chat_theme.h), coloured as the run's styling
// answers output on standard output (`color_on`), for an output the run found a terminal
// or not (`output_is_terminal`). The terminal is asked for its background once, the first
// time the style is needed, and only when input and output are both a terminal and colour
// is on; the width is read afresh every time.
class TerminalStyle {
 public:
  TerminalStyle(const std::istream& in, std::ostream& out, bool output_is_terminal, bool color_on)
      : in_(in), out_(out), output_is_terminal_(output_is_terminal), color_on_(color_on) {}

  MarkdownStyle operator()() {
    ChatTerminal terminal;
    terminal.output_is_terminal = output_is_terminal_;
    terminal.color_on = color_on_;
    if (term::IsTerminalFd(STDOUT_FILENO)) {
      if (auto ws = term::GetWindowSize(STDOUT_FILENO)) terminal.cols = ws->cols;
    }
    if (!asked_) {
      asked_ = true;
      if (terminal.output_is_terminal && terminal.color_on && io::IsTerminal(in_)) {
        out_.flush();
        background_ =
            term::QueryBackground(term::StreamFd(in_), term::StreamFd(out_), kBackgroundWait);
      }
    }
    terminal.background = background_;
    return ChooseChatStyle(terminal);
  }

 private:
  const std::istream& in_;
  std::ostream& out_;
  const bool output_is_terminal_;
  const bool color_on_;
  bool asked_ = false;
  std::optional<term::Rgb> background_;
};

std::string RenderMarkdown(std::string_view markdown, const MarkdownStyle& style) {
  Result<std::string> rendered = RenderChatMarkdown(markdown, style);
  return rendered ? *rendered : std::string(markdown);
}

// The answer comes from a server: its text is shown as data, never as terminal commands.
std::string RenderResponse(std::string_view markdown, const MarkdownStyle& style) {
  return RenderMarkdown(textsafe::StripControlSequences(markdown), style);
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

// Removes the stream's end-of-input state so that a terminal can be read again after
// Ctrl+D; standard input's C stream keeps an end-of-file flag of its own.
void ResetEndOfInput(std::istream& in) {
  in.clear();
  if (&in == &std::cin) std::clearerr(stdin);
}

// What every exchange of a run carries.
struct Session {
  std::string token;
  std::string project;
};

// The token (which signs in) and then the project: a missing sign-in is reported before a
// missing project.
Result<Session> Open(const AmbrelOptions& o, const AmbrelDeps& deps) {
  auto token = deps.token();
  if (!token) return Fail(token.error());
  Session session;
  session.token = std::move(token->token);
  session.project = !o.parent_id.empty() ? o.parent_id : deps.profile_parent_id();
  if (session.project.empty())
    return Fail(errors::NewInvalidArgumentError(Error(std::string(kNoProject))));
  return session;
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

// Asks the user about each approval request in order; the answers in the same order.
Result<std::vector<UserApproval>> ProcessApprovals(const AmbrelDeps& deps,
                                                   const std::vector<ApprovalRequest>& approvals) {
  static const std::vector<std::string> kActions = {"Approve", "Reject", "Modify (add a comment)"};
  std::ostream& out = *deps.io.out;
  std::vector<UserApproval> answers;
  for (const ApprovalRequest& approval : approvals) {
    const bool color = deps.style().color;
    const std::string title =
        term::Paint(color, "\nAssistant asks for approval to execute:", kLabelStyle);
    if (Status s = io::WriterPrintln(out, "\n" + title + "\n" + ApprovalBody(approval) + "\n");
        !s) {
      return Fail(s.error());
    }
    auto action = deps.io.prompter->Select("Do you approve this request?", kActions);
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
        if (Status s =
                io::WriterPrintln(out, term::Paint(color, "Enter your comment: ", kInputStyle));
            !s) {
          return Fail(s.error());
        }
        auto comment = MultilineInput(*deps.io.in, out, color);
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

// One question and its rendered answer.
Result<std::string> Prompt(const AmbrelOptions& o, const AmbrelDeps& deps) {
  if (o.prompt.empty()) {
    return Fail(errors::NewInvalidArgumentError(Error("prompt cannot be empty")));
  }
  auto session = Open(o, deps);
  if (!session) return Fail(session.error());
  std::ostream& out = *deps.io.out;
  if (Status s = io::WriterPrintln(out, RenderMarkdown(Disclaimer(), deps.style())); !s) {
    return Fail(s.error());
  }
  deps.logger.Debug("Prompting agent", {{"projectId", session->project}, {"prompt", o.prompt}});
  ChatRequest request;
  request.prompt = o.prompt;
  request.project_id = session->project;
  while (true) {
    auto response = deps.client->Send(request, session->token);
    if (!response) return Fail(response.error());
    if (response->approvals.empty()) return RenderResponse(response->response, deps.style());
    auto answers = ProcessApprovals(deps, response->approvals);
    if (!answers) return Fail(answers.error());
    request = NextRequest(o.prompt, session->project, *response, std::move(*answers));
  }
}

// The chat: message after message until an empty one; the empty text.
Result<std::string> Chat(const AmbrelOptions& o, const AmbrelDeps& deps) {
  auto session = Open(o, deps);
  if (!session) return Fail(session.error());
  std::ostream& out = *deps.io.out;
  std::string message = o.prompt;
  if (message.empty()) {
    auto typed = MultilineInput(*deps.io.in, out, deps.style().color);
    if (!typed) return Fail(errors::NewInternalError(typed.error()));
    message = std::move(*typed);
  }
  if (Status s = io::WriterPrintln(out, RenderMarkdown(Disclaimer(), deps.style())); !s) {
    return Fail(s.error());
  }
  ChatRequest request;
  request.prompt = message;
  request.project_id = session->project;
  while (!message.empty()) {
    deps.logger.Debug("Prompting agent", {{"projectId", session->project}, {"prompt", message}});
    auto response = deps.client->Send(request, session->token);
    if (!response) return Fail(response.error());
    if (!response->approvals.empty()) {
      auto answers = ProcessApprovals(deps, response->approvals);
      if (!answers) return Fail(answers.error());
      request = NextRequest("", session->project, *response, std::move(*answers));
      continue;
    }
    const MarkdownStyle style = deps.style();
    if (Status s =
            io::WriterPrintln(out, term::Paint(style.color, "\nAssistant response:", kLabelStyle));
        !s) {
      return Fail(s.error());
    }
    if (Status s = io::WriterPrintln(out, RenderResponse(response->response, style)); !s) {
      return Fail(s.error());
    }
    auto typed = MultilineInput(*deps.io.in, out, deps.style().color);
    if (!typed) return Fail(errors::NewInternalError(typed.error()));
    message = std::move(*typed);
    request = NextRequest(message, session->project, *response, {});
  }
  return std::string();
}

// The prompt of the positional arguments: joined by single spaces.
std::string PromptOf(Args args) {
  std::string prompt;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) prompt += ' ';
    prompt += args[i];
  }
  return prompt;
}

std::unique_ptr<Command> Build(Connection connection) {
  auto flags = std::make_shared<AmbrelOptions>();
  auto cmd = std::make_unique<Command>("ambrel [prompt]");
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetShort("Quorix Ambrel AI Assistant");
  cmd->SetLong(Text::Borrowed(kLong));
  cmd->SetExample(Text::Borrowed(kExample));
  cmd->SetArgsValidator(ArbitraryArgs);
  AddAmbrelFlags(cmd->Flags(), *flags);
  cmd->SetRun(RunWithDeps([flags, connection = std::move(connection)](CommandRun& c, Args args,
                                                                      const Deps& deps) -> Status {
    AmbrelOptions o = *flags;
    o.prompt = PromptOf(args);
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    const log::Logger& logger = deps.logger;
    std::ostream& out = c.OutOrStdout();
    AmbrelDeps run_deps;
    Connection through = connection;
    if (through.transport == nullptr)
      through.transport = http::NewTransport(http::ProxyRule(deps.env));
    run_deps.client = std::make_shared<HttpChatClient>(
        ctx, logger, out, AgentURL(deps, connection.base_url), std::move(through));
    run_deps.token = [&deps, ctx] { return deps.BearerToken(ctx); };
    // A run without a configuration reader has no profile to take a parent from.
    run_deps.profile_parent_id = [reader = deps.sdk_config] {
      return reader != nullptr ? reader->ParentID() : std::string();
    };
    run_deps.logger = logger;
    run_deps.io = CommandIO(c);
    const bool color_on = deps.styling.On(term::Text::kOutput, term::Stream::kStdout);
    // The run's answer for standard output; any other stream's own.
    const bool output_is_terminal = io::IsTerminalIn(c.GetContext(), out);
    run_deps.style = [style = std::make_shared<TerminalStyle>(*run_deps.io.in, out,
                                                              output_is_terminal, color_on)] {
      return (*style)();
    };
    return RunAmbrel(o, run_deps);
  }));
  return cmd;
}

}  // namespace

void AddAmbrelFlags(flags::FlagSet& fs, AmbrelOptions& options) {
  fs.StringVar(&options.parent_id, "parent-id", "", Text::Borrowed(kParentIDUsage))
      .SetAnnotation(kRequiredFlag, {"true"});
  fs.BoolVar(&options.chat, "chat", false, "Run in chat mode");
}

Result<AmbrelOptions> ParseAmbrelOptions(std::span<const std::string> argv) {
  // The flags are bound to these options; the result is a copy with the prompt.
  auto options = std::make_unique<AmbrelOptions>();
  flags::FlagSet fs("ambrel");
  AddAmbrelFlags(fs, *options);
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  options->prompt = PromptOf(fs.Args());
  return *options;
}

Status RunAmbrel(const AmbrelOptions& o, const AmbrelDeps& deps) {
  Result<std::string> result = o.chat ? Chat(o, deps) : Prompt(o, deps);
  if (!result) return Fail(result.error());
  // As every printed line: a failed write of the answer is not an error of the run.
  std::ostream& out = *deps.io.out;
  out << *result << "\n";
  out.flush();
  out.clear();
  return Ok();
}

std::unique_ptr<Command> NewAmbrelCommand() { return Build(Connection{}); }

std::unique_ptr<Command> NewAmbrelCommandForTesting(Connection connection) {
  return Build(std::move(connection));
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

Result<std::string> MultilineInput(std::istream& in, std::ostream& out, bool color) {
  const std::string label = fmt::format("Your message ({} on empty line to send):", "Ctrl+D");
  if (Status s = io::WriterPrintln(out, term::Paint(color, label, kInputStyle)); !s) {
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

}  // namespace quorix::cli::ambrel
