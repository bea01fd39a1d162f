// The global flags that the entry hands to the layers it sets up before a run has its
// deps, through the real binary: --color reaches the console (the error report's lines),
// --profile and --config the report's hints, and --debug the logger a command makes for
// itself; each standard stream styled for itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

TEST(GlobalFlagsTest, TheErrorReportIsColouredOnlyUnderColor) {
  CliRunner cli;
  const std::string hint = "To configure quorix, run:\n\t$ quorix profile create dev";
  RunResult r = cli.Run({"--profile", "dev", "--color"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, StartsWith("\x1b[31mError: missing configuration: "));
  EXPECT_THAT(r.err, HasSubstr("\x1b[0m\n\x1b[33m" + hint + "\x1b[0m\n"));

  // Standard error is a pipe here, so colour is off by default; the last --color decides,
  // and NO_COLOR turns it off whatever the flag says.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{}, {"--color", "--color=false"}}) {
    std::vector<std::string> args = {"--profile", "dev"};
    args.insert(args.end(), flags.begin(), flags.end());
    r = cli.Run(args);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.err, StartsWith("Error: missing configuration: "));
    EXPECT_THAT(r.err, HasSubstr("\n" + hint + "\n"));
    EXPECT_THAT(r.err, Not(HasSubstr("\x1b[")));
  }
  cli.SetEnv("NO_COLOR", "1");
  r = cli.Run({"--profile", "dev", "--color"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, StartsWith("Error: missing configuration: "));
  EXPECT_THAT(r.err, Not(HasSubstr("\x1b[")));
}

// One standard stream on a terminal, the other sent to a file: the error lines follow
// --color, whose default is the error stream's being a terminal, and help styles by its own
// stream, whichever of the two is the terminal.
TEST(GlobalFlagsTest, EachStandardStreamIsStyledForItself) {
  CliRunner cli;
  const std::string file = cli.HomePath("captured");
  struct Case {
    std::string name;
    std::string redirect;  // the stream sent to the file
    std::vector<std::string> args;
    std::string text;  // what the run writes, on one side or the other
    bool terminal_styled;
  };
  const std::vector<Case> cases = {
      {"error on the terminal", ">", {"--profile", "dev"}, "missing configuration", true},
      {"error to the file", "2>", {"--profile", "dev"}, "missing configuration", false},
      {"help to the file", ">", {"compute", "--help"}, "compute", false},
      {"help on the terminal", "2>", {"compute", "--help"}, "compute", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "exec \"$0\" \"$@\" " + c.redirect + "\"$CAPTURED\"", QuorixBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = cli.TerminalEnvironment("xterm-256color");
    env.push_back("CAPTURED=" + file);
    env.push_back("QUORIX_NO_ALTERNATE_SCREEN=1");
    auto s = quorix::testing::PtySession::Spawn(
        std::move(argv), {.cols = 120, .env = env, .unset_env = {"NO_COLOR"}, .cwd = cli.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    ASSERT_TRUE((*s)->Wait(std::chrono::seconds(30)).has_value());
    std::stringstream captured;
    captured << std::ifstream(file).rdbuf();
    const std::string terminal = (*s)->output();
    EXPECT_THAT(terminal + captured.str(), HasSubstr(c.text));
    EXPECT_EQ(terminal.find("\x1b[") != std::string::npos, c.terminal_styled) << terminal;
    // A file is never styled: neither by the switch's default nor by its own stream.
    EXPECT_EQ(captured.str().find("\x1b["), std::string::npos) << captured.str();
  }
}

// `profile list` reads the configuration with a logger of its own, which writes debug
// lines only under --debug.
TEST(GlobalFlagsTest, DebugReachesTheLoggerOfACommand) {
  CliRunner cli;
  cli.WriteConfig("default: a\nprofiles:\n    a: {}\n");
  RunResult r = cli.Run({"profile", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a [default]\n");
  EXPECT_THAT(r.err, IsEmpty());

  r = cli.Run({"profile", "list", "--debug"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a [default]\n");
  EXPECT_THAT(r.err, HasSubstr("level=DEBUG msg=\"logger has been successfully setup\"\n"));
  EXPECT_THAT(r.err,
              HasSubstr("msg=\"loading config\" path=" + cli.HomePath(".quorix/config.yaml")));
}

class DebugFlagTest : public FakePlatformTest {};

// --debug anywhere on the line makes the run's one logger write: the dependencies' (the
// configuration's loading) and the SDK's (its set-up and the call) are that logger, made
// once, so its first line stands once.
TEST_F(DebugFlagTest, BeforeOrAfterTheCommandWordsItReachesTheDepsAndTheSdk) {
  ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00own0001"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool debug;
  } cases[] = {
      {"no --debug", {"compute", "disk", "list"}, false},
      {"--debug before the command words", {"--debug", "compute", "disk", "list"}, true},
      {"--debug after them", {"compute", "disk", "list", "--debug"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Count(r.err, "msg=\"logger has been successfully setup\""), c.debug ? 1u : 0u)
        << r.err;
    EXPECT_EQ(Count(r.err, "msg=\"loading config\""), c.debug ? 1u : 0u) << r.err;
    EXPECT_EQ(r.err.find("msg=\"SDK is initialized with config reader\"") != std::string::npos,
              c.debug)
        << r.err;
    EXPECT_EQ(r.err.find("msg=\"finished call\" method=/quorix.compute.v1.DiskService/List") !=
                  std::string::npos,
              c.debug)
        << r.err;
  }
}

// A command of a deprecated group warns first; the run's logger is made after, as the
// default pre-run builds the dependencies, so its first line follows the warning, wherever
// --debug stands: for commands of each kind of deprecated group (a service's, a version
// group's, reached through a lifted version's alias).
TEST_F(DebugFlagTest, TheDeprecationWarningComesBeforeTheLoggersFirstLine) {
  ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00own0001"));
  const std::vector<std::vector<std::string>> commands = {
      {"iam", "tenant", "list"},
      {"iam", "v1", "project", "list"},
      {"de8v", "v1alpha1", "cluster", "list"},
      {"storage", "v1alpha1", "transfer", "list"},
  };
  for (const std::vector<std::string>& words : commands) {
    std::vector<std::string> before = {"--debug"};
    before.insert(before.end(), words.begin(), words.end());
    std::vector<std::string> after = words;
    after.emplace_back("--debug");
    for (const std::vector<std::string>& args : {before, after}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      RunResult r = cli_.Run(args);
      const size_t warning = r.err.find("Warning: command ");
      const size_t setup = r.err.find("msg=\"logger has been successfully setup\"");
      ASSERT_NE(warning, std::string::npos) << r.err;
      ASSERT_NE(setup, std::string::npos) << r.err;
      EXPECT_EQ(warning, 0u) << r.err;
      EXPECT_LT(warning, setup) << r.err;
      EXPECT_EQ(Count(r.err, "msg=\"logger has been successfully setup\""), 1u) << r.err;
      EXPECT_EQ(Count(r.err, "Warning: command "), 1u) << r.err;
    }
  }
}

}  // namespace
}  // namespace quorix::e2e
