// The terminal item of the user agent, from a real pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "cli/app/version/build_info.h"
#include "cli/runtime/aidetect/aidetect.h"
#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::version {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtySession;
using ::testing::HasSubstr;

// The prefix variable and every variable the agent check reads, cleared in the child.
std::vector<std::string> AgentVariables() {
  std::vector<std::string> names = {"QUORIX_CLI_USER_AGENT_PREFIX"};
  for (std::string_view name : aidetect::Variables()) names.emplace_back(name);
  return names;
}

std::string RunDriver(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  std::vector<std::string> argv = {BuildTreePath(QUORIX_VERSION_PTY_DRIVER)};
  for (const std::string& a : args) argv.push_back(a);
  auto s =
      PtySession::Spawn(std::move(argv), {.env = std::move(env), .unset_env = AgentVariables()});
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
