// The progress display on a real pseudo-terminal, polling operations of a fake platform:
// what it draws, Ctrl+C as a key, and the terminal modes after every way out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::operationwait {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtySession;
using quorix::testing::SameModes;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class ProgressPtyTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args, int cols = 70, int rows = 12) {
    static const std::string driver(BuildTreePath(QUORIX_WAIT_DRIVER));
    args.insert(args.begin(), driver);
    auto s = PtySession::Spawn(std::move(args), {.cols = cols, .rows = rows});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }
  int Finish() {
    auto status = session_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().Message());
    if (!status) return -1000;
    if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
    return WEXITSTATUS(*status);
  }
  void ExpectRestored() {
    auto modes = session_->Modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(SameModes(*modes, session_->InitialModes())) << "the terminal stayed changed";
    EXPECT_TRUE(session_->screen().CursorVisible());
  }
  bool RawNow() {
    auto modes = session_->Modes();
    return modes && (modes->c_lflag & (ICANON | ECHO | ISIG)) == 0;
  }
  std::string Text() { return session_->screen().Text(); }

  std::unique_ptr<PtySession> session_;
};

TEST_F(ProgressPtyTest, DrawsInPlaceAndLeavesTheLastFrame) {
  Start({"progress", "2"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation operation-")) << Text();
  EXPECT_FALSE(session_->screen().CursorVisible());
  EXPECT_TRUE(RawNow());
  EXPECT_EQ(Finish(), 0);
  const std::string text = Text();
  EXPECT_THAT(text, MatchesRegex("Operation completed successfully: operation-[0-9a-z]+\n"
                                 "completed successfully: Create quorix.iam.v2.Project\n"
                                 "result=ok"));
  ExpectRestored();
}

TEST_F(ProgressPtyTest, CtrlCStopsTheWaitAndKeepsTheFrame) {
  Start({"progress", "1000"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation"));
  ASSERT_TRUE(session_->Send("\x03").has_value());
  EXPECT_EQ(Finish(), 1);
  EXPECT_THAT(Text(), HasSubstr("Stopped waiting for operation operation-"));
  EXPECT_THAT(Text(), HasSubstr("error=cancelled by user"));
  ExpectRestored();
}

TEST_F(ProgressPtyTest, SigintFromOutsideCountsAsCtrlC) {
  Start({"progress", "1000"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation"));
  ASSERT_TRUE(session_->Signal(SIGINT).has_value());
  EXPECT_EQ(Finish(), 1);
  EXPECT_THAT(Text(), HasSubstr("error=cancelled by user"));
  ExpectRestored();
}

TEST_F(ProgressPtyTest, SigtermEndsTheProcessAfterRestoringTheTerminal) {
  Start({"progress", "1000"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation"));
  ASSERT_TRUE(RawNow());
  ASSERT_TRUE(session_->Signal(SIGTERM).has_value());
  EXPECT_EQ(Finish(), -SIGTERM);
  ExpectRestored();
}

TEST_F(ProgressPtyTest, ATrackerShowsStepsCountsAndTheBar) {
  Start({"tracked"}, 70, 12);
  ASSERT_TRUE(session_->WaitForText("Copying data")) << Text();
  EXPECT_TRUE(session_->screen().Contains("  - Allocating resources")) << Text();
  EXPECT_TRUE(session_->screen().Contains(" - 2/5 40%:▕████      ▏Copying data")) << Text();
  EXPECT_TRUE(session_->screen().Contains(" 4/10 40%:▕████      ▏Creating project elapsed"))
      << Text();
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("Operation completed successfully: operation-"));
  ExpectRestored();
}

}  // namespace
}  // namespace quorix::cli::operationwait
