#include "cli/terminal/interactive/confirm.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>
#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/core/line_run.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/globals/run_globals.h"
#include "cli/terminal/interactive/prompt_errors.h"

namespace quorix::cli::interactive {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

struct Answer {
  std::string input;
  bool default_yes;
  bool want;
};

TEST(ReadConfirmationTest, Answers) {
  const Answer answers[] = {
      {"Y\n", false, true}, {"  yes \n", false, true}, {"YES\n", false, true},
      {"y\n", false, true}, {"N\n", true, false},      {"no\n", true, false},
      {"\n", true, true},   {"\n", false, false},      {"   \n", true, true},
  };
  for (const Answer& a : answers) {
    std::istringstream in(a.input);
    std::ostringstream out;
    EXPECT_EQ(ReadConfirmation(in, out, {}, "Go on?", a.default_yes), a.want) << a.input;
  }
}

TEST(ReadConfirmationTest, AsksAgainUntilTheAnswerIsKnown) {
  std::istringstream in("ye\nnope\nyes\n");
  std::ostringstream out;
  EXPECT_EQ(ReadConfirmation(in, out, {}, "Go on?", false), true);
  EXPECT_EQ(out.str(),
            "Go on? [y/N]: Please choose one of: y, yes, n, no.\n"
            "Go on? [y/N]: Please choose one of: y, yes, n, no.\n"
            "Go on? [y/N]: ");
}

TEST(ReadConfirmationTest, QuestionFormAndBoldOnlyWithTheColourSwitch) {
  std::istringstream in("\n\n");
  std::ostringstream out;
  ASSERT_TRUE(ReadConfirmation(in, out, {.color_switch = true}, "Update?", true).has_value());
  EXPECT_EQ(out.str(), "\x1b[1mUpdate?\x1b[0m [Y/n]: ");
  out.str("");
  ASSERT_TRUE(ReadConfirmation(in, out, {}, "Update?", false).has_value());
  EXPECT_EQ(out.str(), "Update? [y/N]: ");
}

// The question is styled as the command's run decided once, in its record: the switch
// the record holds, not a --color value of the flags' record beside it.
TEST(ConfirmTest, TheRunsRecordDecidesTheBold) {
  struct Case {
    bool color;
    std::string want;
  } cases[] = {
      {true, "\x1b[1mGo on?\x1b[0m [Y/n]: "},
      {false, "Go on? [Y/n]: "},
  };
  for (const Case& c : cases) {
    Command cmd("x");
    cmd.SetContext(WithRunRecord(
        WithGlobals(cmd.TreeContext(), std::make_shared<GlobalOptions>()),
        std::make_shared<const RunRecord>(RunRecord{.styling = {.color_switch = c.color}})));
    std::istringstream in("\n");
    std::ostringstream out;
    cmd.SetIn(&in);
    cmd.SetOut(&out);
    testing_tree::StepRun run(cmd, cmd.TreeContext());
    EXPECT_TRUE(Confirm(run.run, "Go on?", true));
    EXPECT_EQ(out.str(), c.want) << c.color;
  }
}

TEST(ReadConfirmationTest, EndOfInputAnswersNo) {
  for (const std::string input : {"", "yes"}) {  // also after a partial line
    std::istringstream in(input);
    std::ostringstream out;
    Result<bool> r = ReadConfirmation(in, out, {}, "Go on?", true);
    EXPECT_THAT(r, IsErrorWithMessage("^D"));
    EXPECT_THAT(r, IsErrorKind<PromptEndOfInput>());
  }
  Command cmd("x");
  std::istringstream empty;
  std::ostringstream out;
  cmd.SetIn(&empty);
  cmd.SetOut(&out);
  testing_tree::StepRun run(cmd, testing_tree::RootContext(cmd.TreeContext()));
  EXPECT_FALSE(Confirm(run.run, "Go on?", true));
}

// A command whose input is the read end of a pipe the test writes to.
class TimedConfirmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    buf_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fds_[0], std::ios::in);
    in_ = std::make_unique<std::istream>(buf_.get());
    cmd_.SetIn(in_.get());
    cmd_.SetOut(&out_);
  }
  void TearDown() override {
    in_.reset();
    buf_.reset();  // closes the read end
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buf_;
  std::unique_ptr<std::istream> in_;
  std::ostringstream out_;
  Command cmd_{"update"};
  testing_tree::StepRun run_{
      cmd_, testing_tree::RootContext(cmd_.TreeContext())};  // the question is a run's
};

TEST_F(TimedConfirmTest, AnUnansweredQuestionTimesOut) {
  const auto start = std::chrono::steady_clock::now();
  Result<bool> r = ConfirmWithTimeout(run_.line.RunContext(), *in_, out_, {},
                                      "Would you like to update now?", true, 50ms);
  EXPECT_THAT(r, IsErrorWithMessage("confirmation timed out after 50ms"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_EQ(out_.str(), "Would you like to update now? [Y/n]: ");
}

TEST_F(TimedConfirmTest, AnAnswerInTimeCounts) {
  std::thread writer([this] {
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(write(fds_[1], "n\n", 2), 2);
  });
  // A limit no scheduling delay of the writer reaches.
  EXPECT_EQ(ConfirmWithTimeout(run_.line.RunContext(), *in_, out_, {}, "Update?", true, 60s),
            false);
  writer.join();
}

TEST_F(TimedConfirmTest, EndOfInputGivesTheEndOfInputError) {
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_THAT(ConfirmWithTimeout(run_.line.RunContext(), *in_, out_, {}, "Update?", true, 5s),
              IsErrorWithMessage("^D"));
}

TEST_F(TimedConfirmTest, ACancelledContextEndsTheQuestion) {
  auto [ctx, cancel] = run_.line.RunContext().WithCancel();
  cancel.Cancel();
  EXPECT_THAT(ConfirmWithTimeout(ctx, *in_, out_, {}, "Update?", true, 5s),
              IsErrorWithMessage("command context is done: context canceled"));
}

TEST_F(TimedConfirmTest, NoLimitWaitsForTheAnswer) {
  std::thread writer([this] {
    std::this_thread::sleep_for(30ms);
    ASSERT_EQ(write(fds_[1], "\n", 1), 1);
  });
  EXPECT_EQ(ConfirmWithTimeout(run_.line.RunContext(), *in_, out_, {}, "Update?", true, 0s), true);
  writer.join();
}

}  // namespace
}  // namespace quorix::cli::interactive
