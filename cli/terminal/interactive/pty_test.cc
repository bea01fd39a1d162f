// The prompts and the paged list on a real pseudo-terminal: what the user sees, what the
// keys do, and the terminal modes afterwards, also when a signal or an error ends the view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"
#include "tests/pty/tmux_session.h"

namespace quorix::cli::interactive {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtySession;
using quorix::testing::SameModes;
using quorix::testing::TmuxSession;
using ::testing::HasSubstr;

class PtyTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args, int cols = 60, int rows = 16) {
    args.insert(args.begin(), BuildTreePath(QUORIX_PTY_DRIVER));
    auto s = PtySession::Spawn(std::move(args), {.cols = cols, .rows = rows});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }
  // Waits for the end; the exit code (-signal when killed by one).
  int Finish() {
    auto status = session_->Wait();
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
    EXPECT_FALSE(session_->screen().AltScreen());
    EXPECT_FALSE(session_->screen().MouseReporting());
  }
  void Send(std::string_view keys) { ASSERT_TRUE(session_->Send(keys).has_value()); }
  std::string Text() { return session_->screen().Text(); }

  std::unique_ptr<PtySession> session_;
};

TEST_F(PtyTest, TextPromptEditsTheDefaultInRawMode) {
  Start({"text", "name", "disk-1"});
  ASSERT_TRUE(session_->WaitForText("? name: disk-1")) << Text();
  auto modes = session_->Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(modes->c_lflag & (ICANON | ECHO | ISIG), 0u);  // keys one by one, Ctrl+C a byte
  Send(
      "\x7f"
      "2");
  ASSERT_TRUE(session_->WaitForText("? name: disk-2")) << Text();
  EXPECT_EQ(session_->screen().CursorCol(), 14);
  Send("\r");
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("✔ name: disk-2\nvalue=\"disk-2\""));
  ExpectRestored();
}

TEST_F(PtyTest, CtrlCAtATextPromptIsTheInterruptError) {
  Start({"text", "name", ""});
  ASSERT_TRUE(session_->WaitForText("? name:"));
  Send("abc\x03");
  EXPECT_EQ(Finish(), 1);
  EXPECT_THAT(Text(), HasSubstr("error=^C"));
  ExpectRestored();
}

TEST_F(PtyTest, SecretsShowAsStarsAndLeaveNothingBehind) {
  Start({"secret", "token"});
  ASSERT_TRUE(session_->WaitForText("? token:"));
  Send("s3cr3t");
  ASSERT_TRUE(session_->WaitForText("? token: ******")) << Text();
  Send("\r");
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), Not(HasSubstr("token")));
  EXPECT_THAT(Text(), HasSubstr("value=\"s3cr3t\""));
  EXPECT_EQ(session_->output().find("s3cr3t"), session_->output().rfind("s3cr3t"));
  ExpectRestored();
}

TEST_F(PtyTest, SelectionListWithArrowsAndSearch) {
  Start({"select", "Pick a disk", "alpha", "beta", "my-disk-1", "gamma"});
  ASSERT_TRUE(session_->WaitForText("▸ alpha")) << Text();
  EXPECT_FALSE(session_->screen().CursorVisible());
  Send("\x1b[B");
  ASSERT_TRUE(session_->WaitForText("▸ beta")) << Text();
  Send("/DISK");
  ASSERT_TRUE(session_->WaitForText("Search: DISK")) << Text();
  ASSERT_TRUE(session_->WaitFor([](const auto& s) { return !s.Contains("gamma"); })) << Text();
  Send("\r");
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("Pick a disk: my-disk-1\nvalue=\"2\""));
  ExpectRestored();
}

TEST_F(PtyTest, YesNoQuestionsReadLinesInLineMode) {
  Start({"confirm", "Go on?"});
  ASSERT_TRUE(session_->WaitForText("Go on? [Y/n]:"));
  auto modes = session_->Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_NE(modes->c_lflag & ICANON, 0u);
  Send("maybe\r");
  ASSERT_TRUE(session_->WaitForText("Please choose one of: y, yes, n, no."));
  Send("N\r");
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("value=no"));
}

TEST_F(PtyTest, PagedListOnTheAlternateScreen) {
  Start({"paged", "first page line\nsecond line", "page two"}, 70, 12);
  ASSERT_TRUE(session_->WaitForText("page 1 • ←/→ pages")) << Text();
  EXPECT_TRUE(session_->screen().AltScreen());
  EXPECT_TRUE(session_->screen().MouseReporting());
  EXPECT_EQ(session_->screen().Line(1), "first page line");
  EXPECT_THAT(session_->screen().Line(11), HasSubstr("page 1"));  // the footer at the bottom
  Send("\r");
  ASSERT_TRUE(session_->WaitForText("page 2 •")) << Text();
  EXPECT_EQ(session_->screen().Line(1), "page two");
  Send("\x1b[D");
  ASSERT_TRUE(session_->WaitForText("page 1 •")) << Text();
  // The window shrinks: the footer follows it.
  ASSERT_TRUE(session_->Resize(50, 8).has_value());
  ASSERT_TRUE(session_->WaitFor([](const auto& s) { return s.Line(7).find("page 1") == 0; }))
      << Text();
  Send("q");
  EXPECT_EQ(Finish(), 0);
  ExpectRestored();
  EXPECT_THAT(Text(), HasSubstr("$ before the list\nvalue=\"left\""));
}

TEST_F(PtyTest, EscLeavesThePagedListButAnArrowDoesNot) {
  Start({"paged", "only page"});
  ASSERT_TRUE(session_->WaitForText("page 1 •"));
  Send("\x1b[A");  // an escape sequence, not Esc
  session_->Pump(std::chrono::milliseconds(200));
  EXPECT_TRUE(session_->screen().AltScreen());
  Send("\x1b");
  EXPECT_EQ(Finish(), 0);
  ExpectRestored();
}

TEST_F(PtyTest, PreflightApprovalIsAskedOnATerminal) {
  Start({"preflight-approve"});
  ASSERT_TRUE(session_->WaitForText("Approve the operation? [y/N]:")) << Text();
  Send("\r");  // the default is no
  EXPECT_EQ(Finish(), 1);
  EXPECT_THAT(Text(), HasSubstr("error=operation cancelled"));

  Start({"preflight-approve"});
  ASSERT_TRUE(session_->WaitForText("Approve the operation? [y/N]:"));
  Send("y\r");
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("value=\"perform\""));
}

class PagedListSignalTest : public PtyTest, public ::testing::WithParamInterface<int> {};

TEST_P(PagedListSignalTest, ATerminationSignalRestoresTheTerminal) {
  Start({"paged", "a page"});
  ASSERT_TRUE(session_->WaitForText("page 1 •"));
  ASSERT_TRUE(session_->Signal(GetParam()).has_value());
  EXPECT_EQ(Finish(), -GetParam());
  ExpectRestored();
}

INSTANTIATE_TEST_SUITE_P(Signals, PagedListSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(PtyTest, SigintDuringThePagedListLeavesItLikeCtrlC) {
  Start({"paged", "a page"});
  ASSERT_TRUE(session_->WaitForText("page 1 •"));
  ASSERT_TRUE(session_->Signal(SIGINT).has_value());
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Text(), HasSubstr("value=\"left\""));
  ExpectRestored();
}

TEST_F(PtyTest, AFailedFetchEndsTheViewWithItsError) {
  Start({"paged-fail", "page one"});
  ASSERT_TRUE(session_->WaitForText("page 1 •"));
  Send("\r");
  EXPECT_EQ(Finish(), 1);
  EXPECT_THAT(Text(), HasSubstr("error=list disks: permission denied"));
  ExpectRestored();
}

TEST_F(PtyTest, ACrashInsideTheViewStillRestoresTheTerminal) {
  Start({"paged-throw", "page one"});
  ASSERT_TRUE(session_->WaitForText("page 1 •"));
  Send("\r");
  EXPECT_EQ(Finish(), -SIGABRT);
  ExpectRestored();
}

// A few checks through a real terminal emulator.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxTest, SelectionListKeys) {
  auto t = TmuxSession::Start(
      {BuildTreePath(QUORIX_PTY_DRIVER), "select", "Pick", "one", "two", "three"}, 60, 15);
  ASSERT_TRUE(t.has_value()) << t.error().Message();
  ASSERT_TRUE((*t)->WaitForText("▸ one"));
  ASSERT_TRUE((*t)->SendKeys({"Down", "Down"}).has_value());
  ASSERT_TRUE((*t)->WaitForText("▸ three"));
  ASSERT_TRUE((*t)->SendKeys({"Enter"}).has_value());
  auto status = (*t)->Wait();
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_EQ(*status, 0);
  auto screen = (*t)->Capture();
  ASSERT_TRUE(screen.has_value());
  EXPECT_THAT(*screen, HasSubstr("Pick: three\nvalue=\"2\""));
}

TEST_F(TmuxTest, PagedListPagesAndLeaves) {
  auto t = TmuxSession::Start(
      {BuildTreePath(QUORIX_PTY_DRIVER), "paged", "alpha page", "beta page"}, 70, 10);
  ASSERT_TRUE(t.has_value()) << t.error().Message();
  ASSERT_TRUE((*t)->WaitForText("page 1 •"));
  ASSERT_TRUE((*t)->SendKeys({"Enter"}).has_value());
  ASSERT_TRUE((*t)->WaitForText("beta page"));
  ASSERT_TRUE((*t)->SendKeys({"q"}).has_value());
  auto status = (*t)->Wait();
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_EQ(*status, 0);
  auto screen = (*t)->Capture();
  ASSERT_TRUE(screen.has_value());
  EXPECT_THAT(*screen, HasSubstr("$ before the list"));
  EXPECT_THAT(*screen, Not(HasSubstr("beta page")));  // nothing of the view remains
}

}  // namespace
}  // namespace quorix::cli::interactive
