#include "cli/terminal/interactive/term/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "base/signal_chain.h"
#include "tests/pty/pty_session.h"
#include "tests/testmain/sanitized.h"

namespace quorix::cli::term {
namespace {

using quorix::testing::SameModes;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &initial_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  termios Modes() {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }
  std::string ReadMaster() {
    std::string out;
    while (true) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) break;
      char buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  termios initial_{};
};

TEST_F(SessionTest, RawModeIsEnteredAndRestored) {
  std::ostringstream out;
  {
    auto s = TerminalSession::Begin(
        {.input_fd = slave_, .raw = true, .output = &out, .enter = "<in>", .leave = "<out>"});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    EXPECT_TRUE((*s)->raw());
    const termios raw = Modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_NE(raw.c_oflag & OPOST, 0u);  // "\n" still starts a new line
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(out.str(), "<in>");
    (*s)->End();
    EXPECT_TRUE(SameModes(Modes(), initial_));
    EXPECT_EQ(out.str(), "<in><out>");
    (*s)->End();  // a second end changes nothing
    EXPECT_EQ(out.str(), "<in><out>");
  }
}

TEST_F(SessionTest, TheDestructorRestoresOnEarlyReturns) {
  std::ostringstream out;
  const auto work = [&]() -> Status {
    auto s =
        TerminalSession::Begin({.input_fd = slave_, .raw = true, .output = &out, .leave = "<out>"});
    if (!s) return Fail(s.error());
    return Fail("something inside failed");
  };
  EXPECT_FALSE(work().has_value());
  EXPECT_TRUE(SameModes(Modes(), initial_));
  EXPECT_EQ(out.str(), "<out>");
}

TEST_F(SessionTest, AnInputThatIsNoTerminalIsLeftAlone) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  auto s = TerminalSession::Begin({.input_fd = p[0], .raw = true});
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE((*s)->raw());
  close(p[0]);
  close(p[1]);
}

// In a child: opens a raw session on the terminal, writes the undo sequence to it, and is
// hit by `sig` (sent, raised, or by abort()).
class SessionSignalTest : public SessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(SessionSignalTest, ASignalRestoresTheTerminalAndEndsTheProcessByThatSignal) {
  const int sig = GetParam();
  // AddressSanitizer takes SIGSEGV itself: it reports the fault and exits with 1.
  if (sig == SIGSEGV && quorix::testing::AddressSanitized()) {
    GTEST_SKIP() << "the sanitizer handles SIGSEGV";
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto s = TerminalSession::Begin(
        {.input_fd = slave_, .raw = true, .output_fd = slave_, .leave = "\x1b[?25h<restored>"});
    if (!s) _exit(3);
    if (sig == SIGABRT) std::abort();
    kill(getpid(), sig);
    pause();
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_TRUE(SameModes(Modes(), initial_));
  EXPECT_NE(ReadMaster().find("<restored>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A process whose group has left the terminal's foreground (a job the shell stopped or
// put in the background) that a termination signal reaches with a raw session open ends
// by the signal: it writes the undo sequence, even to a terminal that stops background
// writers, but leaves the modes to the foreground (the shell's), and is not stopped for
// setting them, as it once was for good.
TEST_F(SessionTest, InTheBackgroundATerminationSignalEndsTheProcessAndLeavesTheModes) {
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) != 0) _exit(10);
    termios tostop{};
    tcgetattr(slave_, &tostop);
    tostop.c_lflag |= TOSTOP;
    if (tcsetattr(slave_, TCSANOW, &tostop) != 0) _exit(11);
    const pid_t member = fork();
    if (member == 0) {
      auto s = TerminalSession::Begin(
          {.input_fd = slave_, .raw = true, .output_fd = slave_, .leave = "<restored>"});
      if (!s) _exit(3);
      // Out of the foreground, as the shell's job once it is stopped or sent on.
      if (setpgid(0, 0) != 0) _exit(4);
      kill(getpid(), SIGTERM);
      pause();
      _exit(5);
    }
    int status = 0;
    if (waitpid(member, &status, WUNTRACED) != member) _exit(13);
    if (WIFSTOPPED(status)) {
      kill(member, SIGKILL);
      _exit(20);
    }
    termios after{};
    tcgetattr(slave_, &after);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) _exit(21);
    // The raw modes stay for the foreground to replace.
    _exit((after.c_lflag & ICANON) == 0 ? 0 : 22);
  }
  int status = 0;
  ASSERT_EQ(waitpid(leader, &status, 0), leader);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "20: stopped in the handler, 22: the modes were set";
  EXPECT_NE(ReadMaster().find("<restored>"), std::string::npos);
}

TEST_F(SessionTest, AnIgnoredSignalStaysIgnored) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGTERM, SIG_IGN);
    auto s = TerminalSession::Begin({.input_fd = slave_, .raw = true});
    if (!s) _exit(3);
    kill(getpid(), SIGTERM);
    (*s)->End();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(SameModes(Modes(), initial_));
}

// Whether SIGTERM had its default action when the program's ending handler was put in place,
// and how often that was asked.
int ending_installs = 0;
bool term_default_at_install = false;

void RecordEndingInstall() {
  if (ending_installs++ > 0) return;
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  term_default_at_install = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
}

// The program's ending handler is put in place before the session's handlers, so that it
// lies under them and is the action given back when the session ends.
TEST_F(SessionTest, TheProgramsEndingHandlerIsInPlaceBeforeTheSessionsHandlers) {
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &saved), 0);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ASSERT_EQ(sigaction(SIGTERM, &dfl, nullptr), 0);
  SetEndingHandlerInstall(&RecordEndingInstall);
  {
    auto s = TerminalSession::Begin({.input_fd = slave_, .raw = true});
    ASSERT_TRUE(s.has_value());
    (*s)->End();
  }
  SetEndingHandlerInstall(nullptr);
  sigaction(SIGTERM, &saved, nullptr);
  EXPECT_GE(ending_installs, 1);
  EXPECT_TRUE(term_default_at_install);
}

TEST(SignalRouteTest, ARoutedSignalBecomesAByteAndTheHandlerGoesAfterwards) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
  // What was there before (another part of the process may have installed a handler).
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
  {
    SignalRoute route({SIGINT}, p[1]);
    ASSERT_EQ(raise(SIGINT), 0);
    unsigned char b = 0;
    ASSERT_EQ(read(p[0], &b, 1), 1);
    EXPECT_EQ(b, SIGINT);
  }
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, before.sa_handler);  // nothing left installed on the normal path
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace quorix::cli::term
