#include "base/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace quorix {
namespace {

// A pseudo-terminal's two ends, closed at the end.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << errno; }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
};

// Exit codes of the processes below, each a step that went wrong.
enum Outcome : int { kDone = 0, kNoSession = 10, kNoTerminal, kNoGroup, kSet, kNotSet, kModes };

bool EchoOn(int fd) {
  termios modes{};
  return ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

// In a process of its own that leads a session on the terminal: a member of a background
// group of that session neither sets the modes nor is stopped for trying (SIGTTOU at its
// default action), and the foreground group sets them.
int OnTheTerminal(int slave) {
  if (::setsid() < 0) return kNoSession;
  if (::ioctl(slave, TIOCSCTTY, 0) != 0) return kNoTerminal;
  signal(SIGTTOU, SIG_DFL);
  termios quiet{};
  ::tcgetattr(slave, &quiet);
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  const pid_t background = ::fork();
  if (background == 0) {
    if (::setpgid(0, 0) != 0) ::_exit(kNoGroup);
    if (MaySetTerminalModes(slave)) ::_exit(kSet);
    if (RestoreTerminalModes(slave, quiet)) ::_exit(kSet);
    ::_exit(EchoOn(slave) ? kDone : kModes);
  }
  int status = 0;
  // A stopped member is reported as one, not waited for without end.
  if (::waitpid(background, &status, WUNTRACED) != background) return kNoGroup;
  if (WIFSTOPPED(status)) {
    ::kill(background, SIGKILL);
    ::waitpid(background, &status, 0);
    return kModes;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kDone) return WEXITSTATUS(status);
  if (!MaySetTerminalModes(slave)) return kNotSet;
  if (!RestoreTerminalModes(slave, quiet)) return kNotSet;
  return EchoOn(slave) ? kModes : kDone;
}

TEST(TerminalModesTest, OnlyTheForegroundGroupPutsTheModesBackAndNoneIsStopped) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) ::_exit(OnTheTerminal(pty.slave));
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // kModes from the background member: it was stopped, or changed the modes.
  EXPECT_EQ(WEXITSTATUS(status), kDone);
}

// A terminal that is no controlling terminal of the process has no foreground group to
// keep to: its modes are set.
TEST(TerminalModesTest, ATerminalThatControlsNoneOfThisProcessIsSet) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  EXPECT_TRUE(MaySetTerminalModes(pty.slave));
  termios modes{};
  ASSERT_EQ(::tcgetattr(pty.slave, &modes), 0);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  errno = EDOM;
  EXPECT_TRUE(RestoreTerminalModes(pty.slave, modes));
  EXPECT_EQ(errno, EDOM);
  EXPECT_FALSE(EchoOn(pty.slave));
  EXPECT_FALSE(RestoreTerminalModes(-1, modes));
}

}  // namespace
}  // namespace quorix
