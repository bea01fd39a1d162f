// The terminal item of the user agent, from a real pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "cli/runtime/version/build_info.h"
#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::version {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtySession;
using ::testing::HasSubstr;

const std::vector<std::string> kAgentVariables = {"QUORIX_CLI_USER_AGENT_PREFIX",
                                                  "AI_AGENT",
                                                  "AGENT",
                                                  "OPENCLAW_CLI",
                                                  "OPENCLAW_SHELL",
                                                  "QWEN_CODE",
                                                  "DSH_SHELL",
                                                  "DSH_SESSION_ID",
                                                  "DSH_SESSION_JSONL",
                                                  "CLAUDE_CODE_IS_COWORK",
                                                  "CLAUDECODE",
                                                  "CLAUDE_CODE",
                                                  "CLAUDE_CODE_ENTRYPOINT",
                                                  "CLAUDE_CODE_SESSION_ID",
                                                  "CODEX_THREAD_ID",
                                                  "CODEX_CI",
                                                  "CODEX_SANDBOX",
                                                  "CODEX_SANDBOX_NETWORK_DISABLED",
                                                  "GEMINI_CLI",
                                                  "GROK_AGENT",
                                                  "PI_CODING_AGENT",
                                                  "CRUSH",
                                                  "GOOSE_TERMINAL",
                                                  "OPENCODE",
                                                  "CURSOR_AGENT",
                                                  "CURSOR_EXTENSION_HOST_ROLE",
                                                  "CLINE_ACTIVE",
                                                  "AMP_CURRENT_THREAD_ID",
                                                  "AUGMENT_AGENT",
                                                  "ANTIGRAVITY_AGENT",
                                                  "TRAE_AI_SHELL_ID"};

std::string RunDriver(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  std::vector<std::string> argv = {BuildTreePath(QUORIX_VERSION_PTY_DRIVER)};
  for (const std::string& a : args) argv.push_back(a);
  auto s =
      PtySession::Spawn(std::move(argv), {.env = std::move(env), .unset_env = kAgentVariables});
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  if (!s) return "";
  auto status = (*s)->Wait();
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return (*s)->output();
}

// The line the driver prints for a user agent of `prefix` and the comment `items`.
std::string Want(std::string_view prefix, std::string_view items) {
  std::string line = "ua=[";
  line.append(prefix).append("quorix-cli/").append(kVersion).append(" (").append(items);
  line.append(")] error=[]");
  return line;
}

TEST(UserAgentPtyTest, TerminalItem) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string want;
  } cases[] = {
      {{}, {}, Want("", "tty")},
      {{"stdout-null"}, {}, Want("", "notty")},
      {{"stdin-null"}, {}, Want("", "notty")},
      {{}, {"AI_AGENT=Cursor-Agent"}, Want("", "agent/cursor; tty")},
      {{}, {"QUORIX_CLI_USER_AGENT_PREFIX=acme/1.0"}, Want("acme/1.0 ", "tty")},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(RunDriver(c.args, c.env), HasSubstr(c.want)) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace quorix::cli::version
