// The real binary on a terminal asks each standard stream once whether it is a terminal,
// whatever the run, and still colours as it did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/run_on_terminal.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kStrace[] = "/usr/bin/strace";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The terminal queries (TCGETS) of each standard stream in a run of `args` on a terminal.
struct Queries {
  size_t out = 0, err = 0;
};
Queries QueriesOf(const CliRunner& cli, const std::vector<std::string>& args) {
  const std::string trace = cli.HomePath("ioctl.trace");
  std::vector<std::string> argv = {kStrace,       "-f", "-qq", "-e",
                                   "trace=ioctl", "-o", trace, QuorixBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  auto s = quorix::testing::PtySession::Spawn(std::move(argv),
                                              {.cols = 200,
                                               .env = cli.TerminalEnvironment("xterm-256color"),
                                               .unset_env = {"NO_COLOR"},
                                               .cwd = cli.Home()});
  EXPECT_TRUE(s.has_value());
  if (!s) return {};
  auto status = (*s)->Wait(std::chrono::seconds(30));
  EXPECT_TRUE(status && WIFEXITED(*status)) << (*s)->output();
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  return {Count(text.str(), "ioctl(1, TCGETS"), Count(text.str(), "ioctl(2, TCGETS")};
}

TEST(TerminalQueriesE2eTest, EachStreamIsAskedOnce) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  CliRunner cli;
  // A command's run, and a run that ends in the error report before any command runs.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"version"}, std::vector<std::string>{"no-such-command"}}) {
    const Queries q = QueriesOf(cli, args);
    EXPECT_EQ(q.out, 1u) << args[0];
    EXPECT_EQ(q.err, 1u) << args[0];
  }
}

TEST(TerminalQueriesE2eTest, TheAnswersColourAsBefore) {
  CliRunner cli;
  // Standard error a terminal: --color defaults on and the error is red, NO_COLOR aside.
  const RunResult red = RunOnTerminal(cli, {"no-such-command"});
  EXPECT_EQ(red.exit_code, 2);
  EXPECT_THAT(red.out, StartsWith("\x1b[31mError: unknown command \"no-such-command\""));
  EXPECT_THAT(red.out, HasSubstr("$ quorix --help\x1b[0m\r\n"));
  const RunResult plain = RunOnTerminal(cli, {"no-such-command"}, {"NO_COLOR=1"});
  EXPECT_THAT(plain.out, StartsWith("Error: unknown command"));
  EXPECT_THAT(plain.out, Not(HasSubstr("\x1b[")));
}

}  // namespace
}  // namespace quorix::e2e
