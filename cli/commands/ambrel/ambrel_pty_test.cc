// The interactive chat on a real terminal: messages typed and ended with Ctrl+D, the
// approval choice, and the end of the chat by an empty message; and the answer's colours,
// which follow the background colour that the terminal reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "cli/commands/ambrel/testing/scripted_assistant.h"
#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::ambrel {
namespace {

using ::quorix::testing::BuildTreePath;
using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Reply;
using testing::ScriptedAssistant;

constexpr char kCtrlD[] = "\x04";
constexpr char kPtyMessagePrompt[] = "Your message (Ctrl+D on empty line to send):";

int Count(const std::string& text, std::string_view part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class AmbrelPtyTest : public ::testing::Test {
 protected:
  Result<std::unique_ptr<PtySession>> Spawn(std::vector<std::string> args) {
    std::vector<std::string> argv = {BuildTreePath(QUORIX_AMBREL_PTY_DRIVER), assistant_.BaseURL(),
                                     ::quorix::testing::TestCA().ca_path};
    argv.insert(argv.end(), args.begin(), args.end());
    return PtySession::Spawn(argv, {.cols = 100, .rows = 40});
  }

  // Waits until the output holds `n` message prompts.
  static bool WaitForPrompts(PtySession& s, int n) {
    return s.WaitFor([&](const auto&) { return Count(s.output(), kPtyMessagePrompt) >= n; });
  }

  ScriptedAssistant assistant_;
};

TEST_F(AmbrelPtyTest, ATwoTurnChatEndsWithAnEmptyMessage) {
  assistant_.Script({{200, Reply("Hello to you.", "s-1", R"([{"t": 1}])")},
                     {200, Reply("Still here.", "s-1", R"([{"t": 2}])")}});
  auto s = Spawn({"ambrel", "--chat"});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE(WaitForPrompts(**s, 1)) << (*s)->output();
  ASSERT_TRUE((*s)->Send("hello\r").has_value());
  ASSERT_TRUE((*s)->Send(kCtrlD).has_value());
  ASSERT_TRUE((*s)->WaitForText("Hello to you.")) << (*s)->output();
  ASSERT_TRUE(WaitForPrompts(**s, 2)) << (*s)->output();
  // The disclaimer follows the first message typed.
  EXPECT_THAT((*s)->screen().Text(), HasSubstr("AI can make mistakes."));

  ASSERT_TRUE((*s)->Send("and\rmore\r").has_value());
  ASSERT_TRUE((*s)->Send(kCtrlD).has_value());
  ASSERT_TRUE((*s)->WaitForText("Still here.")) << (*s)->output();
  ASSERT_TRUE(WaitForPrompts(**s, 3)) << (*s)->output();
  ASSERT_TRUE((*s)->Send(kCtrlD).has_value());
  auto status = (*s)->Wait();
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();

  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[0].body, HasSubstr(R"("prompt":"hello","project_id":"project-e00own")"));
  EXPECT_THAT(requests[1].body, HasSubstr(R"("prompt":"and\nmore")"));
  EXPECT_THAT(requests[1].body, HasSubstr(R"("history":[{"t": 1}]})"));
}

TEST_F(AmbrelPtyTest, AnApprovalIsChosenOnTheTerminal) {
  assistant_.Script(
      {{200,
        R"({"response": "", "session_id": "s-1", "history": [], "approvals": [{"type": "t",
            "tool_call_id": "call-1", "tool_name": "cli_execute",
            "tool_arguments": "{\"command\": \"quorix compute instance stop --id abc\"}"}]})"},
       {200, Reply("Stopped it.", "s-1", "[]")},
       {200, Reply("You are welcome.", "s-1", "[]")}});
  auto s = Spawn({"ambrel", "--chat", "stop", "abc"});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE((*s)->WaitForText("Do you approve this request?")) << (*s)->output();
  EXPECT_THAT((*s)->screen().Text(), HasSubstr("quorix compute instance stop"));
  EXPECT_THAT((*s)->screen().Text(), HasSubstr("  --id abc"));
  ASSERT_TRUE((*s)->Send("\r").has_value());  // the first item, "Approve"
  ASSERT_TRUE((*s)->WaitForText("Stopped it.")) << (*s)->output();
  // After the choice the terminal reads messages again.
  ASSERT_TRUE(WaitForPrompts(**s, 1)) << (*s)->output();
  ASSERT_TRUE((*s)->Send("thanks\r").has_value());
  ASSERT_TRUE((*s)->Send(kCtrlD).has_value());
  ASSERT_TRUE((*s)->WaitForText("You are welcome.")) << (*s)->output();
  ASSERT_TRUE(WaitForPrompts(**s, 2)) << (*s)->output();
  ASSERT_TRUE((*s)->Send(kCtrlD).has_value());
  auto status = (*s)->Wait();
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();

  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_THAT(requests[1].body, HasSubstr(R"("prompt":"",)"));
  EXPECT_THAT(requests[1].body, HasSubstr(R"("tool_call_id":"call-1","approved":true)"));
  EXPECT_THAT(requests[2].body, HasSubstr(R"("prompt":"thanks")"));
}

// The terminal's answer to the background query, then what the answer's heading must and
// must not be drawn in.
struct BackgroundCase {
  const char* name;
  const char* report;  // nullptr: the terminal does not answer
  const char* heading;
  const char* other_heading;
};

TEST_F(AmbrelPtyTest, TheAnswersColoursFollowTheTerminalsBackground) {
  constexpr char kDarkHeading[] = "\x1b[1;38;5;39m# Disks";
  constexpr char kLightHeading[] = "\x1b[1;38;5;25m# Disks";
  const BackgroundCase cases[] = {
      {"black background", "\x1b]11;rgb:0000/0000/0000\x1b\\", kDarkHeading, kLightHeading},
      {"white background", "\x1b]11;rgb:ffff/ffff/ffff\x07", kLightHeading, kDarkHeading},
      {"no answer", nullptr, kDarkHeading, kLightHeading},
  };
  for (const BackgroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    assistant_.Script({{200, Reply("# Disks\n\n| Name | Size |\n|---|--:|\n| logs | 10 |\n"
                                   "| backups | 1200 |",
                                   "s-1", "[]")}});
    auto s = Spawn({"ambrel", "show", "my", "disks"});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    // The query comes before anything is drawn.
    ASSERT_TRUE((*s)->WaitForOutput("\x1b]11;?\x1b\\")) << (*s)->output();
    EXPECT_THAT((*s)->output(), Not(HasSubstr("AI can make mistakes.")));
    if (c.report != nullptr) {
      ASSERT_TRUE((*s)->Send(c.report).has_value());
    }
    auto status = (*s)->Wait();
    ASSERT_TRUE(status.has_value()) << status.error().Message();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();
    EXPECT_THAT((*s)->output(), HasSubstr(c.heading));
    EXPECT_THAT((*s)->output(), Not(HasSubstr(c.other_heading)));
    // The report was read, not echoed, and the table is laid out.
    EXPECT_THAT((*s)->screen().Text(), Not(HasSubstr("rgb:")));
    EXPECT_THAT((*s)->screen().Text(), HasSubstr("logs    │   10"));
    EXPECT_THAT((*s)->screen().Text(), HasSubstr("backups │ 1200"));
    // Asked once in a run.
    EXPECT_EQ(Count((*s)->output(), "\x1b]11;?"), 1);
  }
}

}  // namespace
}  // namespace quorix::cli::ambrel
