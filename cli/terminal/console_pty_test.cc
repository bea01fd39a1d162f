// The terminal tests and coloured lines on a real pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::io {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtyOptions;
using quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the driver to its end and returns everything it wrote to the terminal.
std::string RunDriver(const std::vector<std::string>& args, PtyOptions options = {}) {
  std::vector<std::string> argv = {BuildTreePath(QUORIX_CONSOLE_PTY_DRIVER)};
  for (const std::string& a : args) argv.push_back(a);
  auto s = PtySession::Spawn(std::move(argv), std::move(options));
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  if (!s) return "";
  auto status = (*s)->Wait();
  EXPECT_TRUE(status.has_value());
  if (status) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
  return (*s)->output();
}

TEST(ConsolePtyTest, TerminalTests) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"tty"}, "in=1 out=1 err=1 io=1"},
      {{"tty", "stdin-null"}, "in=0 out=1 err=1 io=0"},
      {{"tty", "stdout-null"}, "in=1 out=0 err=1 io=0"},
      {{"tty", "stdin-null", "stdout-null"}, "in=0 out=0 err=1 io=0"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(RunDriver(c.args), HasSubstr(c.want)) << ::testing::PrintToString(c.args);
  }
}

TEST(ConsolePtyTest, ColouredLinesOnATerminal) {
  std::string on = RunDriver({"color", "1", "disk busy"}, {.unset_env = {"NO_COLOR"}});
  EXPECT_THAT(on, HasSubstr("\x1b[33m"
                            "disk busy\x1b[0m\r\n"
                            "\x1b[31m"
                            "disk busy\x1b[0m\r\n"));

  std::string off = RunDriver({"color", "0", "disk busy"}, {.unset_env = {"NO_COLOR"}});
  EXPECT_THAT(off, HasSubstr("disk busy\r\ndisk busy\r\n"));
  EXPECT_THAT(off, Not(HasSubstr("\x1b[3")));

  std::string no_color = RunDriver({"color", "1", "disk busy"}, {.env = {"NO_COLOR=1"}});
  EXPECT_THAT(no_color, HasSubstr("disk busy\r\ndisk busy\r\n"));
  EXPECT_THAT(no_color, Not(HasSubstr("\x1b[3")));
}

TEST(ConsolePtyTest, ColourSwitchStartsFromTheEnvironment) {
  struct Case {
    PtyOptions options;
    std::string want;
    std::vector<std::string> args = {"switch"};
  } cases[] = {
      {{.env = {"TERM=xterm"}, .unset_env = {"NO_COLOR"}}, "no-color=1", {"switch", "stdout-null"}},
      {{.env = {"TERM=xterm"}, .unset_env = {"NO_COLOR"}}, "no-color=0"},
      {{.env = {"TERM=xterm", "NO_COLOR="}}, "no-color=0"},
      {{.env = {"TERM=xterm", "NO_COLOR=1"}}, "no-color=1"},
      {{.env = {"TERM=dumb"}, .unset_env = {"NO_COLOR"}}, "no-color=1"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(RunDriver(c.args, c.options), HasSubstr(c.want))
        << ::testing::PrintToString(c.options.env);
  }
}

}  // namespace
}  // namespace quorix::cli::io
