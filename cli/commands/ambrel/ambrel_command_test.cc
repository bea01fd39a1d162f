// The ambrel command against a scripted assistant over HTTPS on loopback, with dependencies
// whose SDK signs in against the fake platform over TLS; and RunAmbrel with a fake client,
// string streams and a fake prompter.
#include "cli/commands/ambrel/ambrel_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ambrel/testing/scripted_assistant.h"
#include "cli/core/annotations.h"
#include "cli/core/execute.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/fake_prompter.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/http/transport.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/config/reader/testing/fake_config_reader.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ambrel {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::Reply;
using testing::ScriptedAssistant;
using ::testing::StartsWith;

constexpr char kDisclaimer[] =
    "You are interacting with an AI assistant. AI can make mistakes.\n\n"
    "Our AI features and data processing policy "
    "(https://docs.quorix.cloud/legal/specific-terms/ai-features).\n";

class AmbrelCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, {"tok-1"});
    ASSERT_THAT(sdk, IsOk());
    reader_ = std::make_shared<vosdk::config::reader::FakeConfigReader>();
    reader_->parent_id = "project-e00own";
    deps_ = std::make_shared<Deps>();
    deps_->sdk = *sdk;
    deps_->sdk_config = reader_;
    connection_.base_url = assistant_.BaseURL();
    connection_.transport =
        http::NewTransport(http::ProxyRule(Environment()),
                           vosdk::http::WebServiceOptions(::quorix::testing::TestCA().ca_path));
  }

  void TearDown() override { assistant_.Release(); }

  // Runs "quorix <args>" with `input` as standard input; the command's output in `out`.
  Status Run(std::vector<std::string> args, std::string input = "", std::string* out = nullptr) {
    Command root("quorix");
    root.AddCommand(NewAmbrelCommandForTesting(connection_));
    std::istringstream in(input);
    std::ostringstream o;
    root.SetIn(&in);
    root.SetOut(&o);
    root.SetErr(&o);
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetContext(WithDeps(testing_deps::RunContext({}, container_), deps_));
    // As the entry does: the run's styling is its record's.
    deps_->styling = RunRecordOf(root.TreeContext()).styling;
    root.SetArgs(std::move(args));
    Status status = Execute(root);
    if (out != nullptr) *out = o.str();
    return status;
  }

  std::unique_ptr<FakePlatform> platform_;
  std::shared_ptr<vosdk::config::reader::FakeConfigReader> reader_;
  std::shared_ptr<Deps> deps_;
  std::shared_ptr<headers::Container> container_ = std::make_shared<headers::Container>();
  ScriptedAssistant assistant_;
  Connection connection_;
};

TEST_F(AmbrelCommandTest, OneQuestionSendsTheJoinedPromptWithTheTokenAndPrintsTheAnswer) {
  assistant_.Script(
      {{200, Reply("You have **two** buckets.", "s-1", "[]"), {{"x-request-id", "req-77"}}}});
  std::string out;
  ASSERT_THAT(Run({"ambrel", "list", "my", "buckets"}, "", &out), IsOk());
  EXPECT_EQ(out, std::string(kDisclaimer) + "You have two buckets.\n");

  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/v1/chat");
  EXPECT_EQ(requests[0].authorization, "Bearer tok-1");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_THAT(requests[0].user_agent, StartsWith("quorix-cli/"));
  EXPECT_EQ(requests[0].body,
            R"({"prompt":"list my buckets","project_id":"project-e00own","session_id":"",)"
            R"("history":[]})");
  // The response's support IDs reach the run's container for the error report.
  std::vector<std::string> ids;
  for (const auto& h : container_->GetHeaders()) ids.push_back(h.RequestID);
  EXPECT_THAT(ids, ::testing::Contains("req-77"));
}

TEST_F(AmbrelCommandTest, TheParentIDFlagWinsOverTheProfile) {
  assistant_.Script({{200, Reply("ok", "s", "[]")}});
  ASSERT_THAT(Run({"ambrel", "--parent-id", "project-e00flag", "hi"}), IsOk());
  EXPECT_THAT(assistant_.Requests().at(0).body, HasSubstr(R"("project_id":"project-e00flag")"));
}

TEST_F(AmbrelCommandTest, ChatOfTwoTurnsSendsTheHistoryBackAsItCame) {
  // The history is the server's own: spacing, escapes and number forms come back unchanged.
  const std::string history1 = R"([ {"role":"user","text":"caf\u00e9"}, {"n": 1.50E+2} ])";
  const std::string history2 = R"({"turns": 2})";
  assistant_.Script({{200, Reply("First answer.", "s-1", history1)},
                     {200, Reply("Second answer.", "s-2", history2)}});
  std::string out;
  // The first message from the command line, the second piped in; then the input is over.
  ASSERT_THAT(Run({"ambrel", "--chat", "hello", "there"}, "how are\nyou?\n", &out), IsOk());

  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body,
            R"({"prompt":"hello there","project_id":"project-e00own","session_id":"",)"
            R"("history":[]})");
  EXPECT_EQ(requests[1].body, R"({"prompt":"how are\nyou?","project_id":"project-e00own",)"
                              R"("session_id":"s-1","history":)" +
                                  history1 + "}");
  EXPECT_EQ(out, std::string(kDisclaimer) +
                     "\nAssistant response:\nFirst answer.\n"
                     "Your message (Ctrl+D on empty line to send):\n"
                     "\nAssistant response:\nSecond answer.\n"
                     "Your message (Ctrl+D on empty line to send):\n"
                     "\n");
}

TEST_F(AmbrelCommandTest, ChatWithPipedInputSendsTheWholeFileAsTheFirstMessage) {
  assistant_.Script({{200, R"({"response": "Read it.", "session_id": "s-1"})"}});
  std::string out;
  ASSERT_THAT(Run({"ambrel", "--chat"}, "line one\r\nline two", &out), IsOk());
  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0].body, HasSubstr(R"("prompt":"line one\nline two")"));
  // The prompt comes first, then the disclaimer.
  EXPECT_THAT(
      out, StartsWith("Your message (Ctrl+D on empty line to send):\n" + std::string(kDisclaimer)));
  EXPECT_TRUE(out.ends_with("Your message (Ctrl+D on empty line to send):\n\n")) << out;
}

TEST_F(AmbrelCommandTest, AResponseWithoutHistoryIsAnsweredWithNull) {
  assistant_.Script({{200, R"({"response": "a", "session_id": "s-1"})"},
                     {200, R"({"response": "b", "session_id": "s-1"})"}});
  ASSERT_THAT(Run({"ambrel", "--chat", "one"}, "two"), IsOk());
  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[1].body, HasSubstr(R"("session_id":"s-1","history":null})"));
}

constexpr char kApprovalReply[] = R"({
  "response": "I will stop it now.", "session_id": "s-1", "history": ["h1"],
  "approvals": [{"type": "tool_approval", "tool_call_id": "call-1", "tool_name": "cli_execute",
                 "tool_arguments": "{\"command\": \"quorix compute instance stop --id abc\"}"}]})";

TEST_F(AmbrelCommandTest, OneQuestionRepeatsThePromptWithTheApprovals) {
  assistant_.Script({{200, kApprovalReply}, {200, Reply("Stopped.", "s-1", R"(["h2"])")}});
  std::string out;
  ASSERT_THAT(Run({"ambrel", "stop", "abc"}, "\r", &out), IsOk());  // Enter: "Approve"
  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body,
            R"({"prompt":"stop abc","project_id":"project-e00own","session_id":"s-1",)"
            R"("history":["h1"],"approvals":[{"type":"user_approval","tool_call_id":"call-1",)"
            R"("approved":true}]})");
  EXPECT_THAT(out, HasSubstr("\n\nAssistant asks for approval to execute:\n"
                             "quorix compute instance stop \n  --id abc\n\n"));
  // The text of an answer that asks for approval is never shown.
  EXPECT_THAT(out, Not(HasSubstr("I will stop it now.")));
  EXPECT_TRUE(out.ends_with("Stopped.\n")) << out;
}

TEST_F(AmbrelCommandTest, ChatSendsAnEmptyPromptAfterAnApprovalAndCarriesComments) {
  assistant_.Script({{200, kApprovalReply}, {200, Reply("Not stopped.", "s-2", "[]")}});
  std::string out;
  // Down twice and Enter: "Modify (add a comment)"; the comment runs to the end of input.
  ASSERT_THAT(Run({"ambrel", "--chat", "stop abc"}, "\x1b[B\x1b[B\ronly on\nmonday", &out), IsOk());
  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body,
            R"({"prompt":"","project_id":"project-e00own","session_id":"s-1",)"
            R"("history":["h1"],"approvals":[{"type":"user_approval","tool_call_id":"call-1",)"
            R"("approved":false,"comment":"only on\nmonday"}]})");
  EXPECT_THAT(out, HasSubstr("Enter your comment: \n"));
  EXPECT_THAT(out, HasSubstr("Not stopped."));
}

TEST_F(AmbrelCommandTest, ARejectionIsSentAsNotApproved) {
  assistant_.Script({{200, kApprovalReply}, {200, Reply("Fine.", "s-1", "[]")}});
  ASSERT_THAT(Run({"ambrel", "stop abc"}, "\x1b[B\r"), IsOk());
  EXPECT_THAT(assistant_.Requests().at(1).body,
              HasSubstr(R"("approvals":[{"type":"user_approval","tool_call_id":"call-1",)"
                        R"("approved":false}])"));
}

TEST_F(AmbrelCommandTest, AnEndedApprovalChoiceEndsTheCommand) {
  assistant_.Script({{200, kApprovalReply}});
  EXPECT_THAT(Run({"ambrel", "stop abc"}, ""), Not(IsOk()));
  EXPECT_EQ(assistant_.Requests().size(), 1u);
}

TEST_F(AmbrelCommandTest, AServerErrorNamesTheStatusTheURLAndTheBody) {
  assistant_.Script({{500, "overloaded"}});
  Status s = Run({"ambrel", "hi"});
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(
      s, IsErrorWithMessage("send request: non-200 status code 500. Url: " + assistant_.BaseURL() +
                            "/api/v1/chat. Response body:\noverloaded"));
}

TEST_F(AmbrelCommandTest, AnAnswerThatIsNoChatResponseIsAnInternalError) {
  assistant_.Script({{200, "<html>maintenance</html>"}});
  Status s = Run({"ambrel", "hi"});
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s.error().Message(), StartsWith("unmarshal response body: "));
}

TEST_F(AmbrelCommandTest, AnExchangeIsBoundedByTheTimeOut) {
  connection_.timeout = std::chrono::milliseconds(200);
  assistant_.Hold();
  Status s = Run({"ambrel", "hi"});
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s.error().Message(), StartsWith("send request: "));
  EXPECT_THAT(s.error().Message(), HasSubstr("deadline"));
}

TEST_F(AmbrelCommandTest, ANetworkFailureIsAnInternalError) {
  connection_.base_url = "https://127.0.0.1:1";
  Status s = Run({"ambrel", "hi"});
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s.error().Message(), StartsWith("send request: "));
}

TEST_F(AmbrelCommandTest, WithoutAProjectNothingIsSentAndNoDisclaimerShown) {
  reader_->parent_id = "";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"ambrel", "hi"}, {"ambrel", "--chat", "hi"}}) {
    std::string out;
    Status s = Run(args, "", &out);
    EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
    EXPECT_THAT(s, IsErrorWithMessage("either --parent-id flag or profile.parent_id is required"));
    EXPECT_EQ(out, "");
  }
  // Without a configuration reader there is no profile to ask: the same error, in both
  // modes.
  deps_->sdk_config = nullptr;
  EXPECT_THAT(Run({"ambrel", "hi"}),
              IsErrorWithMessage("either --parent-id flag or profile.parent_id is required"));
  EXPECT_THAT(Run({"ambrel", "--chat", "hi"}),
              IsErrorWithMessage("either --parent-id flag or profile.parent_id is required"));
  EXPECT_THAT(assistant_.Requests(), IsEmpty());
}

TEST_F(AmbrelCommandTest, TheTokenIsObtainedBeforeTheProjectIsChecked) {
  reader_->parent_id = "";
  platform_->FailWith("/quorix.iam.v1.ProfileService/Get", grpc::StatusCode::UNAUTHENTICATED,
                      "no session", FakePlatform::kAlways);
  EXPECT_THAT(Run({"ambrel", "hi"}), IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(Run({"ambrel", "--chat", "hi"}), IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(assistant_.Requests(), IsEmpty());
}

TEST_F(AmbrelCommandTest, OneQuestionNeedsAPrompt) {
  EXPECT_THAT(Run({"ambrel"}), IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(Run({"ambrel"}), IsErrorWithMessage("prompt cannot be empty"));
}

TEST_F(AmbrelCommandTest, WithoutDependenciesTheCommandFails) {
  Command root("quorix");
  root.AddCommand(NewAmbrelCommandForTesting(connection_));
  std::ostringstream o;
  root.SetOut(&o);
  root.SetSilenceErrors(true);
  root.SetArgs({"ambrel", "hi"});
  EXPECT_THAT(Execute(root), IsErrorWithMessage(HasSubstr("no deps in context")));
}

TEST_F(AmbrelCommandTest, AChatLineOverTheLimitEndsTheChat) {
  assistant_.Script({{200, Reply("a", "s", "[]")}});
  Status s = Run({"ambrel", "--chat"}, std::string(64 * 1024 + 1, 'x'));
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(assistant_.Requests(), IsEmpty());
  // A line of exactly 64 KiB is still read.
  ASSERT_THAT(Run({"ambrel", "--chat"}, std::string(64 * 1024, 'x') + "\n"), IsOk());
  EXPECT_EQ(assistant_.Requests().size(), 1u);
}

TEST_F(AmbrelCommandTest, ServerTextsReachTheScreenWithoutControlSequences) {
  assistant_.Script({{200, Reply("ok\x1b]0;pwned\x07 done\x1b[2J", "s", "[]")}});
  std::string out;
  ASSERT_THAT(Run({"ambrel", "hi"}, "", &out), IsOk());
  EXPECT_THAT(out, Not(HasSubstr("\x1b")));
  EXPECT_THAT(out, HasSubstr("ok done"));
}

// Answers from a script and records what was sent, encoded, with its token.
class FakeChatClient final : public ChatClient {
 public:
  void Answer(Result<ChatResponse> answer) { answers_.push_back(std::move(answer)); }
  Result<ChatResponse> Send(const ChatRequest& request, std::string_view token) override {
    sent.push_back(EncodeChatRequest(request));
    tokens.emplace_back(token);
    if (answers_.empty()) return Fail(Error("unscripted request"));
    Result<ChatResponse> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  std::vector<std::string> sent;
  std::vector<std::string> tokens;

 private:
  std::deque<Result<ChatResponse>> answers_;
};

ChatResponse Answered(std::string text, std::string session = "s-1") {
  ChatResponse r;
  r.response = std::move(text);
  r.session_id = std::move(session);
  r.history = "[]";
  return r;
}

ChatResponse AsksToStop() {
  ChatResponse r = Answered("I will stop it now.");
  r.history = R"(["h1"])";
  r.approvals = {{.type = "tool_approval",
                  .tool_call_id = "call-1",
                  .tool_name = "cli_execute",
                  .tool_arguments = R"({"command": "quorix compute instance stop --id abc"})"}};
  return r;
}

constexpr char kMessagePrompt[] = "Your message (Ctrl+D on empty line to send):\n";

class RunAmbrelTest : public ::testing::Test {
 protected:
  Status Run(const AmbrelOptions& options) {
    AmbrelDeps deps;
    deps.client = client_;
    deps.token = [this]() -> Result<vosdk::auth::BearerToken> {
      ++token_calls_;
      if (token_error_) return Fail(*token_error_);
      return vosdk::auth::BearerToken{.token = "tok-1", .expires_at = {}};
    };
    deps.profile_parent_id = [this] {
      ++profile_calls_;
      return profile_parent_;
    };
    deps.style = [this] { return style_; };
    deps.io.in = &in_;
    deps.io.out = &out_;
    deps.io.err = &err_;
    deps.io.prompter = prompter_;
    return RunAmbrel(options, deps);
  }

  std::shared_ptr<FakeChatClient> client_ = std::make_shared<FakeChatClient>();
  std::shared_ptr<FakePrompter> prompter_ = std::make_shared<FakePrompter>();
  std::optional<Error> token_error_;
  std::string profile_parent_ = "project-e00own";
  MarkdownStyle style_;
  int token_calls_ = 0;
  int profile_calls_ = 0;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RunAmbrelTest, OneQuestionWithoutAPromptAsksForNothing) {
  Status s = Run({.prompt = "", .parent_id = "", .chat = false});
  EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(s, IsErrorWithMessage("prompt cannot be empty"));
  EXPECT_EQ(errors::ExitCode(s), 3);
  // Not even the sign-in: a wrong command line costs nothing.
  EXPECT_EQ(token_calls_, 0);
  EXPECT_THAT(client_->sent, IsEmpty());
  EXPECT_EQ(out_.str(), "");
}

TEST_F(RunAmbrelTest, AChatWhoseFirstMessageIsEmptySendsNothing) {
  ASSERT_THAT(Run({.prompt = "", .parent_id = "", .chat = true}), IsOk());
  EXPECT_THAT(client_->sent, IsEmpty());
  EXPECT_EQ(out_.str(), std::string(kMessagePrompt) + kDisclaimer + "\n");
}

TEST_F(RunAmbrelTest, TheSignInComesBeforeTheProjectAndTheFlagBeforeTheProfile) {
  for (bool chat : {false, true}) {
    SCOPED_TRACE(chat ? "chat" : "one question");
    token_error_ = Error("no session");
    profile_calls_ = 0;
    EXPECT_THAT(Run({.prompt = "hi", .parent_id = "", .chat = chat}),
                IsErrorWithMessage("no session"));
    EXPECT_EQ(profile_calls_, 0);

    token_error_.reset();
    profile_parent_ = "";
    Status s = Run({.prompt = "hi", .parent_id = "", .chat = chat});
    EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
    EXPECT_THAT(s, IsErrorWithMessage("either --parent-id flag or profile.parent_id is required"));
    EXPECT_THAT(client_->sent, IsEmpty());
    EXPECT_EQ(out_.str(), "");

    profile_calls_ = 0;
    client_->Answer(Answered("ok"));
    ASSERT_THAT(Run({.prompt = "hi", .parent_id = "project-e00flag", .chat = false}), IsOk());
    EXPECT_EQ(profile_calls_, 0);
    EXPECT_THAT(client_->sent.back(), HasSubstr(R"("project_id":"project-e00flag")"));
    client_->sent.clear();
    out_.str("");
    profile_parent_ = "project-e00own";
  }
}

TEST_F(RunAmbrelTest, EveryExchangeOfAChatCarriesTheOneToken) {
  client_->Answer(Answered("First."));
  client_->Answer(Answered("Second.", "s-2"));
  in_.str("again");
  ASSERT_THAT(Run({.prompt = "hello", .parent_id = "", .chat = true}), IsOk());
  EXPECT_EQ(token_calls_, 1);
  EXPECT_THAT(client_->tokens, ElementsAre("tok-1", "tok-1"));
  EXPECT_THAT(client_->sent,
              ElementsAre(R"({"prompt":"hello","project_id":"project-e00own","session_id":"",)"
                          R"("history":[]})",
                          R"({"prompt":"again","project_id":"project-e00own",)"
                          R"("session_id":"s-1","history":[]})"));
}

TEST_F(RunAmbrelTest, TheApprovalChoiceGoesBackInTheNextRequest) {
  struct Case {
    const char* choice;
    const char* comment_input;
    const char* approvals;
  } cases[] = {
      {"Approve", "", R"("approved":true})"},
      {"Reject", "", R"("approved":false})"},
      {"Modify (add a comment)", "only on\nmonday",
       R"("approved":false,"comment":"only on\nmonday"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    client_ = std::make_shared<FakeChatClient>();
    prompter_ = std::make_shared<FakePrompter>();
    client_->Answer(AsksToStop());
    client_->Answer(Answered("Done."));
    prompter_->Answer(c.choice);
    in_.clear();
    in_.str(c.comment_input);
    out_.str("");
    ASSERT_THAT(Run({.prompt = "stop abc", .parent_id = "", .chat = false}), IsOk());
    EXPECT_THAT(prompter_->questions(), ElementsAre("Do you approve this request? []"));
    ASSERT_EQ(client_->sent.size(), 2u);
    EXPECT_EQ(client_->sent[1], std::string(R"({"prompt":"stop abc","project_id":"project-e00own",)"
                                            R"("session_id":"s-1","history":["h1"],"approvals":[)"
                                            R"({"type":"user_approval","tool_call_id":"call-1",)") +
                                    c.approvals + "]}");
    EXPECT_THAT(out_.str(), HasSubstr("\n\nAssistant asks for approval to execute:\n"
                                      "quorix compute instance stop \n  --id abc\n\n"));
    EXPECT_THAT(out_.str(), Not(HasSubstr("I will stop it now.")));
    EXPECT_TRUE(out_.str().ends_with("Done.\n")) << out_.str();
  }
}

TEST_F(RunAmbrelTest, AnInterruptedApprovalEndsTheRunWithTheInterrupt) {
  for (bool chat : {false, true}) {
    SCOPED_TRACE(chat ? "chat" : "one question");
    client_ = std::make_shared<FakeChatClient>();
    prompter_ = std::make_shared<FakePrompter>();  // No answer: the user presses Ctrl+C.
    client_->Answer(AsksToStop());
    out_.str("");
    EXPECT_THAT(Run({.prompt = "stop abc", .parent_id = "", .chat = chat}),
                IsErrorWithMessage("^C"));
    EXPECT_EQ(client_->sent.size(), 1u);
    // The approval is the last thing shown.
    EXPECT_TRUE(out_.str().ends_with("quorix compute instance stop \n  --id abc\n\n"))
        << out_.str();
  }
}

TEST_F(RunAmbrelTest, AFailedExchangeEndsTheRunWithItsErrorAndExitCode) {
  for (bool chat : {false, true}) {
    SCOPED_TRACE(chat ? "chat" : "one question");
    client_ = std::make_shared<FakeChatClient>();
    client_->Answer(Fail(errors::NewInternalError(Error("send request: non-200 status code 503"))));
    out_.str("");
    Status s = Run({.prompt = "hi", .parent_id = "", .chat = chat});
    EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
    EXPECT_THAT(s, IsErrorWithMessage("send request: non-200 status code 503"));
    EXPECT_EQ(errors::ExitCode(s), 5);
    // The disclaimer was shown; no answer follows it.
    EXPECT_EQ(out_.str(), kDisclaimer);
  }
}

TEST_F(RunAmbrelTest, ColourAndWrappingFollowTheStyle) {
  const std::string answer = "**Two** buckets: alpha beta gamma delta epsilon";
  // Off a terminal: plain text, wrapped at 140 columns.
  client_->Answer(Answered(answer));
  ASSERT_THAT(Run({.prompt = "hi", .parent_id = "", .chat = true}), IsOk());
  EXPECT_EQ(out_.str(), std::string(kDisclaimer) + "\nAssistant response:\n" +
                            "Two buckets: alpha beta gamma delta epsilon\n" + kMessagePrompt +
                            "\n");

  // On a narrow colour terminal: the labels and the input prompt in their colours, the
  // answer wrapped at its width.
  style_ = {.wrap = 20, .color = true};
  client_->Answer(Answered(answer));
  out_.str("");
  ASSERT_THAT(Run({.prompt = "hi", .parent_id = "", .chat = true}), IsOk());
  const std::string out = out_.str();
  EXPECT_THAT(out, HasSubstr("\x1b[38;5;29m\nAssistant response:\x1b[0m\n"));
  EXPECT_THAT(out, HasSubstr("\x1b[38;5;31mYour message (Ctrl+D on empty line to send):\x1b[0m\n"));
  const size_t from = out.find("Assistant response:");
  const size_t to = out.find("\x1b[38;5;31mYour message");
  ASSERT_NE(to, std::string::npos);
  std::istringstream lines(out.substr(from, to - from));
  int answer_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Assistant response:") != std::string::npos) continue;
    ++answer_lines;
  }
  EXPECT_GE(answer_lines, 3) << out;
}

TEST(AmbrelTextsTest, CommandTextsAndFlags) {
  auto cmd = NewAmbrelCommand();
  EXPECT_EQ(cmd->Use(), "ambrel [prompt]");
  EXPECT_EQ(cmd->Short(), "Quorix Ambrel AI Assistant");
  EXPECT_THAT(std::string(cmd->Long()),
              StartsWith("Quorix Ambrel is an AI assistant that helps you navigate"));
  EXPECT_EQ(std::string(cmd->Example()),
            "\n```\n$ {{ .CLIName }} ambrel 'List all buckets'\n```\n");
  const flags::Flag* parent = cmd->Flags().Lookup("parent-id");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(std::string(parent->Usage()),
            "Project ID for the AI request. Should be passed explicitly if not set in the "
            "profile.");
  EXPECT_NE(parent->Annotation(kRequiredFlag), nullptr);
  const flags::Flag* chat = cmd->Flags().Lookup("chat");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(std::string(chat->Usage()), "Run in chat mode");
  EXPECT_EQ(chat->Shorthand(), '\0');
}

TEST(ApprovalBodyTest, TheCommandOrTheRawArguments) {
  struct Case {
    const char* name;
    const char* args;
    const char* want;
  } cases[] = {
      {"cli_execute", R"({"command": "quorix compute instance stop --id abc"})",
       "quorix compute instance stop \n  --id abc"},
      {"cli_execute", R"({"command": "quorix a --x 1 --y=2"})", "quorix a \n  --x 1 \n  --y=2"},
      {"search", "not json", "Tool: search\nArguments:\n not json"},
      // Without a command, what is approved is shown as it came.
      {"cli_execute", R"({"command": ""})", "Tool: cli_execute\nArguments:\n {\"command\": \"\"}"},
      {"x\x1b[2Jy", "a\x1b]0;t\x07z", "Tool: xy\nArguments:\n az"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApprovalBody(
                  {.type = "", .tool_call_id = "", .tool_name = c.name, .tool_arguments = c.args}),
              c.want)
        << c.args;
  }
}

TEST(AmbrelOptionsTest, TheWordsMakeThePromptAndTheFlagsTheirFields) {
  struct Case {
    std::vector<std::string> argv;
    std::string prompt, parent_id;
    bool chat;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "", "", false},
           {{"List", "all", "buckets"}, "List all buckets", "", false},
           {{"--parent-id", "project-e00p", "how  now"}, "how  now", "project-e00p", false},
           {{"--chat", "--", "--chat"}, "--chat", "", true},
           {{"a", "--chat=false", "b"}, "a b", "", false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseAmbrelOptions(c.argv);
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->prompt, c.prompt);
    EXPECT_EQ(options->parent_id, c.parent_id);
    EXPECT_EQ(options->chat, c.chat);
  }
  for (const std::vector<std::string>& argv :
       std::vector<std::vector<std::string>>{{"--chat=often"}, {"--parent-id"}, {"--model", "m"}}) {
    SCOPED_TRACE(::testing::PrintToString(argv));
    EXPECT_FALSE(ParseAmbrelOptions(argv));
  }
}

}  // namespace
}  // namespace quorix::cli::ambrel
