#include "tests/pty/pty_session.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace quorix::testing {
namespace {

std::string Errno(std::string_view what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

std::string EnvName(std::string_view entry) {
  return std::string(entry.substr(0, entry.find('=')));
}

}  // namespace

Result<std::unique_ptr<PtySession>> PtySession::Spawn(std::vector<std::string> argv,
                                                      PtyOptions options) {
  if (argv.empty()) return Fail("spawn: no program");
  // Everything the child needs is prepared before fork: the test process may have threads.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string name = EnvName(*e);
    bool drop = false;
    for (const auto& u : options.unset_env) drop = drop || u == name;
    for (const auto& x : options.env) drop = drop || EnvName(x) == name;
    if (!drop) env.emplace_back(*e);
  }
  for (const auto& x : options.env) env.push_back(x);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  std::unique_ptr<PtySession> s(new PtySession());
  s->screen_ = VtScreen(options.cols, options.rows);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.cols);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return Fail(Errno("openpty"));
  // Read before the program can change them.
  tcgetattr(slave, &s->initial_modes_);
  const pid_t pid = fork();
  if (pid < 0) {
    close(master);
    close(slave);
    return Fail(Errno("fork"));
  }
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(125);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  s->master_ = master;
  s->slave_ = slave;
  s->pid_ = pid;
  return s;
}

PtySession::~PtySession() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

Status PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(Errno("write to terminal"));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Ok();
}

bool PtySession::ReadOnce(Millis wait) {
  if (master_ < 0) {
    std::this_thread::sleep_for(wait);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  if (!(p.revents & POLLIN)) return false;
  char buf[8192];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  output_.append(buf, static_cast<size_t>(n));
  screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  return true;
}

void PtySession::Pump(Millis wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!ReadOnce(Millis(10))) {
      if (std::chrono::steady_clock::now() >= deadline) break;
    }
  }
}

bool PtySession::WaitFor(const std::function<bool(const VtScreen&)>& done, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (done(screen_)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ReadOnce(Millis(20));
  }
}

bool PtySession::WaitForText(std::string_view text, Millis timeout) {
  return WaitFor([&](const VtScreen& s) { return s.Contains(text); }, timeout);
}

bool PtySession::WaitForOutput(std::string_view bytes, Millis timeout) {
  return WaitFor([&](const VtScreen&) { return output_.find(bytes) != std::string::npos; },
                 timeout);
}

Status PtySession::Resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(master_, TIOCSWINSZ, &ws) != 0) return Fail(Errno("resize terminal"));
  screen_.Resize(cols, rows);
  return Ok();
}

Result<termios> PtySession::Modes() const {
  if (final_modes_) return *final_modes_;
  termios t{};
  const int fd = slave_ >= 0 ? slave_ : master_;
  if (tcgetattr(fd, &t) != 0) return Fail(Errno("read terminal modes"));
  return t;
}

void PtySession::Hangup() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

Status PtySession::Signal(int sig) {
  if (exited_) return Fail("signal: the program has ended");
  if (kill(pid_, sig) != 0) return Fail(Errno("signal"));
  return Ok();
}

Result<int> PtySession::Wait(Millis timeout) {
  if (exited_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      status_ = status;
      ReadToEnd();
      return status_;
    }
    if (r < 0 && errno != EINTR) return Fail(Errno("wait"));
    if (std::chrono::steady_clock::now() >= deadline) {
      return Fail(fmt::format("the program still runs after {} ms", timeout.count()));
    }
    ReadOnce(Millis(20));
  }
}

void PtySession::ReadToEnd() {
  // What the program wrote last may still be on its way through the terminal's line
  // discipline, which the kernel runs later on a loaded machine. With the slave side
  // closed here too, the master reads that to the end and then fails (EIO); a process the
  // program left behind may still hold the slave, so a long silence ends the read as well.
  termios modes{};
  if (slave_ >= 0 && tcgetattr(slave_, &modes) == 0) final_modes_ = modes;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
  constexpr Millis kQuiet{1000};
  while (master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(kQuiet.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    char buf[8192];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    output_.append(buf, static_cast<size_t>(n));
    screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  }
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace quorix::testing
