#include "cli/terminal/console.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <streambuf>

#include "base/testing/error_matchers.h"
#include "cli/core/command.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::io {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ConsoleTest : public ::testing::Test {
 protected:
  // The run's styling as the entry decides it, for `vars` and the colour switch.
  static term::Styling Decide(Environment::Vars vars, bool color) {
    return term::Styling::Of(Environment::Of(std::move(vars)), color, false, false);
  }
};

TEST_F(ConsoleTest, ColouredLinesFollowTheColorFlagAndNoColor) {
  struct Case {
    const char* name;
    bool color;
    const char* no_color;
    std::string warn;
    std::string error;
  } cases[] = {
      {"color off", false, nullptr, "disk busy\n", "disk busy\n"},
      {"color on", true, nullptr,
       "\x1b[33m"
       "disk busy\x1b[0m\n",
       "\x1b[31m"
       "disk busy\x1b[0m\n"},
      {"color on, NO_COLOR empty", true, "",
       "\x1b[33m"
       "disk busy\x1b[0m\n",
       "\x1b[31m"
       "disk busy\x1b[0m\n"},
      {"color on, NO_COLOR set", true, "1", "disk busy\n", "disk busy\n"},
      {"color off, NO_COLOR set", false, "yes", "disk busy\n", "disk busy\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment::Vars vars;
    if (c.no_color != nullptr) vars.emplace("NO_COLOR", c.no_color);
    const term::Styling styling = Decide(std::move(vars), c.color);
    std::ostringstream warn;
    std::ostringstream error;
    PrintWarn(warn, styling, "disk busy");
    PrintError(error, styling, "disk busy");
    EXPECT_EQ(warn.str(), c.warn);
    EXPECT_EQ(error.str(), c.error);
  }
}

TEST_F(ConsoleTest, ColouredLinesTakeTheSwitchNotTheTerminals) {
  // Terminals on both streams colour no line while the switch is off.
  const term::Styling output_only{.stdout_terminal = true, .stderr_terminal = true};
  std::ostringstream out;
  PrintWarn(out, output_only, "w");
  PrintError(out, output_only, "e");
  EXPECT_EQ(out.str(), "w\ne\n");
}

TEST_F(ConsoleTest, ComposedValuesStayInsideOneColouredLine) {
  std::ostringstream out;
  PrintWarn(out, Decide({}, true), "first second");
  EXPECT_EQ(out.str(),
            "\x1b[33m"
            "first second\x1b[0m\n");
}

TEST_F(ConsoleTest, CommandPrintsUseTheNearestStreams) {
  Command root("quorix");
  Command& child = root.AddCommand(std::make_unique<Command>("compute"));
  std::ostringstream out;
  std::ostringstream err;
  root.SetOut(&out);
  root.SetErr(&err);
  testing_tree::StepRun run(child, testing_tree::RootContext(child.TreeContext()));
  Printf(run.run, "a=1");
  Println(run.run, " b");
  PrintWarnCMD(run.run, "careful");
  PrintErrorCMD(run.run, "broken");
  EXPECT_EQ(out.str(), "a=1 b\n");
  EXPECT_EQ(err.str(), "careful\nbroken\n");
}

// A buffer that refuses every byte, as a closed pipe or a full disk does.
class FailingBuf : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(ConsoleTest, WriterPrintlnReportsFailedWritesAsInternal) {
  std::ostringstream ok;
  EXPECT_THAT(WriterPrintln(ok, "line"), IsOk());
  EXPECT_EQ(ok.str(), "line\n");

  FailingBuf buf;
  std::ostream bad(&buf);
  Status status = WriterPrintln(bad, "line");
  EXPECT_THAT(status, IsErrorKind<errors::InternalError>());
  // The other prints ignore the failure and leave the stream usable.
  PrintWarn(bad, {}, "w");
  EXPECT_TRUE(bad.good());
}

TEST_F(ConsoleTest, WriterPrintlnWritesAgainAfterAnEarlierFailure) {
  std::ostringstream out;
  out.setstate(std::ios::failbit);
  EXPECT_THAT(WriterPrintln(out, "again"), IsOk());
  EXPECT_EQ(out.str(), "again\n");
}

TEST(TerminalTest, MemoryStreamsAndFilesAreNoTerminals) {
  std::ostringstream out;
  std::istringstream in;
  EXPECT_FALSE(IsTerminal(out));
  EXPECT_FALSE(IsTerminal(in));
  EXPECT_FALSE(IsTerminalFD(-1));
  int fd = open("/dev/null", O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(IsTerminalFD(fd));
  close(fd);
}

TEST(TruthyTest, Values) {
  struct Case {
    std::string_view value;
    bool truthy;
  } cases[] = {
      {"", false},  {"0", false},     {"false", false},     {"FALSE", false}, {"FaLsE", false},
      {"1", true},  {"true", true},   {"yes", true},        {"no", true},     {"00", true},
      {" 0", true}, {"falsey", true}, {"https://ci", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTruthyEnvValue(c.value), c.truthy) << '"' << c.value << '"';
  }
}

TEST(CITest, Detection) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Env env;
    bool ci;
  } cases[] = {
      {"nothing set", {}, false},
      {"CI=false", {{"CI", "false"}}, false},
      {"CI=FALSE", {{"CI", "FALSE"}}, false},
      {"CI=0", {{"CI", "0"}}, false},
      {"CI empty", {{"CI", ""}}, false},
      {"CI=yes", {{"CI", "yes"}}, true},
      {"JENKINS_URL", {{"JENKINS_URL", "https://jenkins.example/"}}, true},
      {"GITLAB_CI without CI", {{"GITLAB_CI", "true"}}, true},
      {"CI false, BUILDKITE true", {{"CI", "false"}, {"BUILDKITE", "true"}}, true},
      {"every one falsy",
       {{"CI", "0"},
        {"BUILDKITE", "false"},
        {"GITHUB_ACTIONS", ""},
        {"GITLAB_CI", "False"},
        {"JENKINS_URL", "0"},
        {"TEAMCITY_VERSION", ""}},
       false},
      {"TEAMCITY_VERSION", {{"TEAMCITY_VERSION", "2024.1"}}, true},
      {"an unrelated variable", {{"TRAVIS", "true"}}, false},
  };
  for (const Case& c : cases) {
    Environment::Vars vars(c.env.begin(), c.env.end());
    EXPECT_EQ(IsCI(Environment::Of(std::move(vars))), c.ci) << c.name;
  }
}

// Standard error redirected to a real file for the test's duration.
class StderrCapture {
 public:
  StderrCapture() {
    path_ = std::filesystem::temp_directory_path() /
            ("console_test_stderr_" + std::to_string(getpid()));
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() {
    Restore();
    std::filesystem::remove(path_);
  }
  std::string Text() {
    Restore();
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path path_;
  int saved_ = -1;
};

TEST_F(ConsoleTest, LoggerWithoutDebugWritesNothing) {
  StderrCapture capture;
  log::Logger logger = CreateDefaultLogger(false);
  logger.Debug("d");
  logger.Info("i");
  logger.Warn("w");
  logger.Error("e");
  EXPECT_THAT(capture.Text(), IsEmpty());
}

TEST_F(ConsoleTest, LoggerWithDebugWritesEveryLevelToStderr) {
  StderrCapture capture;
  log::Logger logger = CreateDefaultLogger(true);
  logger.Debug("looking up", {{"profile", "dev"}});
  logger.Error("failed");
  std::string text = capture.Text();
  EXPECT_THAT(text, HasSubstr("level=DEBUG msg=\"logger has been successfully setup\""));
  EXPECT_THAT(text, HasSubstr("level=DEBUG msg=\"looking up\" profile=dev"));
  EXPECT_THAT(text, HasSubstr("level=ERROR msg=failed"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("source=")));
}

}  // namespace
}  // namespace quorix::cli::io
