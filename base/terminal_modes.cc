#include "base/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quorix {

bool MaySetTerminalModes(int fd) {
  const int saved_errno = errno;
  // tcgetpgrp's own request, made through ioctl, which the program names already: each
  // function of the C library the program names is looked up at every start.
  pid_t foreground = -1;
  if (::ioctl(fd, TIOCGPGRP, &foreground) != 0) foreground = -1;
  // ENOTTY: not this process's controlling terminal, whose modes anyone may set.
  const bool may = foreground < 0 ? errno == ENOTTY : foreground == ::getpgrp();
  errno = saved_errno;
  return may;
}

bool RestoreTerminalModes(int fd, const termios& modes) {
  if (fd < 0 || !MaySetTerminalModes(fd)) return false;
  const int saved_errno = errno;
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, &ttou, &mask);
  int set = -1;
  do {
    set = ::tcsetattr(fd, TCSANOW, &modes);
  } while (set != 0 && errno == EINTR);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  errno = saved_errno;
  return set == 0;
}

}  // namespace quorix
