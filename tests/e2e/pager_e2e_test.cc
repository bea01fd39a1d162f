// The help pager of the real binary on a terminal of its own: the system's less keeps the
// terminal and its interrupt key until the user quits it, the run waiting for it, and a
// pager gets the page on its standard input and no other descriptor of the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

class HelpPagerTest : public ::testing::Test {
 protected:
  // `compute --help` on a terminal with `env` over the runner's; the pager variables unset.
  Result<std::unique_ptr<PtySession>> Help(std::vector<std::string> env = {}) {
    std::vector<std::string> all = cli_.TerminalEnvironment("xterm-256color");
    all.insert(all.end(), env.begin(), env.end());
    return PtySession::Spawn({QuorixBinary(), "compute", "--help"},
                             {.cols = 100,
                              .rows = 30,
                              .env = all,
                              .unset_env = {"QUORIX_PAGER", "MANPAGER", "PAGER", "LESS",
                                            "QUORIX_NO_ALTERNATE_SCREEN", "QUORIX_OLD_HELP"},
                              .cwd = cli_.Home()});
  }

  CliRunner cli_;
};

// Ctrl-C on the terminal (to the whole foreground group) and an interrupt sent to the run
// alone leave less showing the page and the run waiting; less's quit key ends both.
TEST_F(HelpPagerTest, LessKeepsTheTerminalThroughInterruptsUntilItQuits) {
  if (!std::filesystem::exists("/usr/bin/less")) GTEST_SKIP() << "no less";
  auto s = Help();
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  ASSERT_TRUE(session.WaitForText("compute")) << session.output();
  ASSERT_TRUE(session.Send("\x03").has_value());
  ASSERT_EQ(::kill(session.pid(), SIGINT), 0);
  ASSERT_EQ(::kill(session.pid(), SIGQUIT), 0);
  session.Pump(std::chrono::milliseconds(300));
  EXPECT_FALSE(session.Wait(std::chrono::milliseconds(0)).has_value()) << "the run ended";
  // less still reads the keys: it moves on a page, then quits.
  ASSERT_TRUE(session.Send(" q").has_value());
  Result<int> status = session.Wait();
  ASSERT_TRUE(status.has_value()) << session.screen().Text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_THAT(session.output(), Not(HasSubstr("Warning")));
}

// The pager's own descriptors, listed by another program onto the terminal: its standard
// streams alone.
TEST_F(HelpPagerTest, APagerSeesOnlyItsThreeStreams) {
  auto s = Help({"QUORIX_PAGER=sh -c ls${IFS}-1${IFS}/proc/$$/fd;cat>/dev/null"});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  Result<int> status = (*s)->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ((*s)->output(), "0\r\n1\r\n2\r\n");
}

}  // namespace
}  // namespace quorix::e2e
