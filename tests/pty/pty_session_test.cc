#include "tests/pty/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

namespace quorix::testing {
namespace {

std::unique_ptr<PtySession> Start(std::vector<std::string> argv, PtyOptions options = {}) {
  auto s = PtySession::Spawn(std::move(argv), std::move(options));
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  return s ? std::move(*s) : nullptr;
}

TEST(PtySessionTest, TypedLinesReachTheProgramAndItsOutputTheScreen) {
  auto s = Start({"/bin/sh", "-c", "printf 'name? '; read x; echo \"got:$x\""});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("name?"));
  ASSERT_TRUE(s->Send("abc\r").has_value());
  auto status = s->Wait();
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(s->screen().Contains("got:abc")) << s->screen().Text();
}

TEST(PtySessionTest, WindowSizeAndResize) {
  auto s = Start({"/bin/sh", "-c", "stty size; read x; stty size"}, {.cols = 50, .rows = 7});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("7 50"));
  ASSERT_TRUE(s->Resize(90, 30).has_value());
  ASSERT_TRUE(s->Send("\r").has_value());
  ASSERT_TRUE(s->Wait().has_value());
  EXPECT_TRUE(s->screen().Contains("30 90")) << s->screen().Text();
}

TEST(PtySessionTest, ModesCanBeReadAfterTheProgramEnded) {
  auto s = Start({"/bin/sh", "-c", "stty raw -echo; echo done"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Wait().has_value());
  auto modes = s->Modes();
  ASSERT_TRUE(modes.has_value()) << modes.error().Message();
  EXPECT_EQ(modes->c_lflag & (ICANON | ECHO), 0u);
  EXPECT_FALSE(SameModes(*modes, s->InitialModes()));
  EXPECT_NE(s->InitialModes().c_lflag & ICANON, 0u);
}

TEST(PtySessionTest, EverythingWrittenBeforeTheEndIsRead) {
  // A last burst written just before the exit, several times: none of it may be lost
  // however late the kernel passes it on.
  for (int run = 0; run < 5; ++run) {
    auto s = Start({"/bin/sh", "-c", "head -c 50000 /dev/zero | tr '\\0' x; echo end"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->Wait().has_value());
    EXPECT_EQ(s->output(), std::string(50000, 'x') + "end\r\n") << run;
  }
}

TEST(PtySessionTest, AProgramLeftBehindDoesNotHoldTheEnd) {
  // The child ends while a process it started still holds the terminal open.
  auto s = Start({"/bin/sh", "-c", "sleep 30 & echo started"});
  ASSERT_TRUE(s);
  auto status = s->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(s->output().find("started"), std::string::npos);
}

TEST(PtySessionTest, SignalsEndTheProgram) {
  auto s = Start({"/bin/sleep", "30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Signal(SIGTERM).has_value());
  auto status = s->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

TEST(PtySessionTest, EnvironmentIsSetAndUnset) {
  setenv("QUORIX_PTY_TEST_GONE", "x", 1);
  auto s = Start({"/bin/sh", "-c", "echo \"[$QUORIX_PTY_TEST_SET][$QUORIX_PTY_TEST_GONE]\""},
                 {.env = {"QUORIX_PTY_TEST_SET=here"}, .unset_env = {"QUORIX_PTY_TEST_GONE"}});
  unsetenv("QUORIX_PTY_TEST_GONE");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Wait().has_value());
  EXPECT_TRUE(s->screen().Contains("[here][]")) << s->screen().Text();
}

}  // namespace
}  // namespace quorix::testing
