#include "base/child_process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>

#include "base/exec_environment.h"
#include "base/net/wait.h"
#include "base/signal_chain.h"
#include "base/unique_fd.h"
#include "base/waited_children.h"

namespace quorix {
namespace {

// A pipe's two ends, both closed on exec.
Status OpenPipe(UniqueFd& read_end, UniqueFd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return Fail(SystemText(std::strerror(errno)));
  read_end.Reset(ends[0]);
  write_end.Reset(ends[1]);
  return Ok();
}

// What posix_spawn is given, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

  // `mask` blocked, `defaults` at their default action.
  void SetSignals(const sigset_t& mask, const sigset_t& defaults) {
    posix_spawnattr_setsigmask(&attributes_, &mask);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    AddFlags(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  // The child leads a process group of its own, whose ID is its pid.
  void SetOwnGroup() {
    posix_spawnattr_setpgroup(&attributes_, 0);
    AddFlags(POSIX_SPAWN_SETPGROUP);
  }

 private:
  void AddFlags(short flags) {
    short now = 0;
    posix_spawnattr_getflags(&attributes_, &now);
    posix_spawnattr_setflags(&attributes_, static_cast<short>(now | flags));
  }

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// SIGPIPE ignored while it lives: a child that stops reading its input must not end us.
class IgnoredSigpipe {
 public:
  IgnoredSigpipe() {
    EnsureEndingHandler();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoredSigpipe() { sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

// SIGINT and SIGQUIT ignored while any child that owns the terminal runs: the terminal
// sends them to the child too, which decides what they mean, and this process waits for it.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    std::lock_guard lock(mu_);
    if (holders_++ > 0) return;
    EnsureEndingHandler();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoredInterrupts() {
    std::lock_guard lock(mu_);
    if (--holders_ > 0) return;
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  static inline std::mutex mu_;
  static inline int holders_ = 0;
  static inline struct sigaction saved_int_ {};
  static inline struct sigaction saved_quit_ {};
};

// The ending and stop signals blocked in this thread while it lives (from the child's
// registration to its start), the mask from before kept for the child.
class BlockedHandledSignals {
 public:
  BlockedHandledSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
      sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &saved_);
  }
  ~BlockedHandledSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockedHandledSignals(const BlockedHandledSignals&) = delete;
  BlockedHandledSignals& operator=(const BlockedHandledSignals&) = delete;

  const sigset_t& saved() const { return saved_; }

 private:
  sigset_t saved_;
};

// Waits until the child has ended, through EINTR, without reaping it: its registration goes
// first, while its pid is still its own.
Status AwaitEnd(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return Fail(SystemText(std::strerror(errno)));
  }
  return Ok();
}

// Whether the child has ended, without reaping it.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Reaps the child, which has ended.
Status Reap(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(SystemText(std::strerror(errno)));
  }
  return Ok();
}

// `program` as this process finds it: a relative path is taken from this process's
// folder, not from the child's.
std::string FromThisFolder(std::string program) {
  if (program.starts_with('/') || program.find('/') == std::string::npos) return program;
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return program;
  std::string path(here);
  if (!path.ends_with('/')) path.push_back('/');
  return path + program;
}

// How often a run with a cancellation or a time limit looks at them.
constexpr std::chrono::milliseconds kLook{50};

// The time a child took while this process waited for it, from one look to the next; a
// gap much longer than the looks' interval counts as kLongestStep.
class TimeSpent {
 public:
  static constexpr std::chrono::milliseconds kLongestStep{250};

  /// The time counted so far, this look included.
  std::chrono::milliseconds Look() {
    const auto now = std::chrono::steady_clock::now();
    spent_ += std::min(std::chrono::duration_cast<std::chrono::milliseconds>(now - last_),
                       std::chrono::milliseconds(kLongestStep));
    last_ = now;
    return spent_;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds spent_{0};
};

// "5 s", "1.5 s", "0.25 s".
std::string SecondsText(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
  std::string text = fmt::format("{}.{:03}", ms / 1000, ms % 1000);
  while (text.back() == '0') text.pop_back();
  return text + " s";
}

}  // namespace

std::string ChildExit::Text() const {
  if (exit_status) return fmt::format("exit status {}", *exit_status);
  return fmt::format("signal: {}", SystemText(::strsignal(signal)));
}

Result<ChildExit> RunChild(const ChildOptions& options) {
  if (options.argv.empty()) return Fail(Error::Of(ChildNotFound{}, "no program to run"));
  // A name is looked up along the child's own PATH, not this process's.
  std::string program = options.program.empty() ? options.argv[0] : options.program;
  if (program.find('/') == std::string::npos) {
    Result<std::string> found = LookPath(program, options.env);
    if (!found && found.error().Is<RelativePathEntry>())
      return Fail(Error::Of(ChildNotFound{}, found.error()));
    if (!found) {
      return Fail(Error::Of(ChildNotFound{},
                            Error::WithCause("executable file not found in $PATH", found.error())));
    }
    program = std::move(*found);
  }
  // The child's folder is changed before its program is found.
  program = FromThisFolder(std::move(program));

  UniqueFd in_read, in_write, out_read, out_write, err_read, err_write;
  SpawnSetup setup;
  if (options.stdin_from == ChildInput::kNull) {
    posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  } else if (options.stdin_from == ChildInput::kFeed) {
    if (Status s = OpenPipe(in_read, in_write); !s) return Fail(s.error());
    posix_spawn_file_actions_adddup2(setup.actions(), in_read.get(), STDIN_FILENO);
  }
  if (options.stdout_to == ChildOutput::kRead) {
    if (Status s = OpenPipe(out_read, out_write); !s) return Fail(s.error());
    posix_spawn_file_actions_adddup2(setup.actions(), out_write.get(), STDOUT_FILENO);
  }
  if (options.stderr_to == ChildOutput::kRead) {
    if (Status s = OpenPipe(err_read, err_write); !s) return Fail(s.error());
    posix_spawn_file_actions_adddup2(setup.actions(), err_write.get(), STDERR_FILENO);
  } else if (options.stderr_to == ChildOutput::kWithStdout && out_write.get() >= 0) {
    posix_spawn_file_actions_adddup2(setup.actions(), out_write.get(), STDERR_FILENO);
  }
  // The child gets its three streams and nothing else, whatever another thread or library
  // left open without O_CLOEXEC.
  posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);
  if (!options.dir.empty())
    posix_spawn_file_actions_addchdir_np(setup.actions(), options.dir.c_str());

  std::optional<IgnoredInterrupts> interrupts;
  if (options.owns_terminal) interrupts.emplace();
  // From the registration to the start no ending or stop signal is handled on this thread; the
  // child gets the mask this thread had, or none.
  std::optional<BlockedHandledSignals> blocked;
  blocked.emplace();
  sigset_t mask = blocked->saved();
  sigset_t defaults;
  sigemptyset(&defaults);
  if (options.signals != ChildSignals::kInherit) {
    sigemptyset(&mask);
    if (options.signals == ChildSignals::kAll) sigfillset(&defaults);
    for (int sig : options.default_signals) sigaddset(&defaults, sig);
  }
  if (options.owns_terminal) {
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
  }
  setup.SetSignals(mask, defaults);
  // A child that does not own the terminal leads a group of its own, so that an ending
  // signal and the kill reach what it starts in turn (a shim's real program). One that owns
  // it stays in this process's group, the terminal's foreground group: its keys reach it,
  // and it may read the terminal without being stopped.
  const bool own_group = !options.owns_terminal;
  if (own_group) setup.SetOwnGroup();

  std::vector<char*> argv;
  for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const ExecBlock envp(options.env);
  WaitedChild registration;
  registration.Claim();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(),
                                  argv.data(), envp.get());
  registration.Started(spawned == 0 ? pid : -1, own_group);
  blocked.reset();
  in_read.Close();
  out_write.Close();
  err_write.Close();
  if (spawned != 0) {
    ChildStartError kind;
    kind.error_number = spawned;
    return Fail(Error::Of(std::move(kind), "cannot start: " + SystemText(std::strerror(spawned))));
  }

  std::optional<IgnoredSigpipe> sigpipe;
  size_t written = 0;
  if (in_write.get() >= 0) {
    sigpipe.emplace();
    if (options.input.empty())
      in_write.Close();
    else
      ::fcntl(in_write.get(), F_SETFL, O_NONBLOCK);
  }
  // Readable once the child has ended, so that its end is waited for by the same wait as
  // its pipes (a wait a signal handler may interrupt); -1 where the system gives none, and
  // the end is then waited for below.
  const UniqueFd end_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  bool cancelled = false;
  bool timed_out = false;
  bool ended = false;
  // The time the child has taken as the limit counts it: each look below comes at most
  // kLook after the last while this process runs, so a longer gap is a stop of the process
  // (its children stopped with it) or a starved processor, and counts as one step only.
  TimeSpent spent;
  char buffer[65536];
  while (true) {
    if (!cancelled && options.time_limit && spent.Look() >= *options.time_limit) {
      timed_out = true;
    }
    if (!cancelled && (timed_out || (options.cancelled && options.cancelled()))) {
      // Its group while it is a zombie at worst, not yet reaped: the ID is still its own.
      ::kill(own_group ? -pid : pid, SIGKILL);
      cancelled = true;
    }
    // A killed program's own children may hold its output open; do not wait for them. Nor,
    // with no pipe left, wait longer than the next look at the cancellation.
    const bool pipes = out_read.get() >= 0 || err_read.get() >= 0 || in_write.get() >= 0;
    if ((cancelled || !pipes) && HasEnded(pid)) {
      ended = true;
      break;
    }
    const bool watch_end = cancelled || !pipes;
    const bool looks = options.cancelled || options.time_limit;
    if (watch_end && end_fd.get() < 0 && !looks) break;
    pollfd fds[4] = {{out_read.get(), POLLIN, 0},
                     {err_read.get(), POLLIN, 0},
                     {in_write.get(), POLLOUT, 0},
                     {watch_end ? end_fd.get() : -1, POLLIN, 0}};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (looks) deadline = std::chrono::steady_clock::now() + kLook;
    int failure = 0;
    net::WaitFds(std::span(fds), nullptr, deadline, &failure);
    if (failure != 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      UniqueFd& end = i == 0 ? out_read : err_read;
      if (n <= 0) {
        end.Close();
        continue;
      }
      const auto& sink = i == 0 ? options.on_stdout : options.on_stderr;
      if (sink) sink(std::string_view(buffer, static_cast<size_t>(n)));
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const std::string_view rest = options.input.substr(written);
      const ssize_t put = ::write(in_write.get(), rest.data(), rest.size());
      if (put > 0) written += static_cast<size_t>(put);
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
        in_write.Close();
    }
  }
  in_write.Close();
  out_read.Close();
  err_read.Close();
  if (!ended) {
    if (Status s = AwaitEnd(pid); !s) return Fail(s.error());
  }
  registration.Forget();
  int status = 0;
  if (Status s = Reap(pid, status); !s) return Fail(s.error());
  if (timed_out) {
    return Fail(Error::Of(ChildTimedOut{},
                          fmt::format("did not end within {}", SecondsText(*options.time_limit))));
  }
  if (cancelled) return Fail(Error::Of(ChildCancelled{}, "context canceled"));
  ChildExit result;
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::function<void(std::string_view)> WriteChunksTo(std::ostream& out) {
  return [&out](std::string_view chunk) {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  };
}

std::function<void(std::string_view)> AppendChunksTo(std::string& text) {
  return [&text](std::string_view chunk) { text.append(chunk); };
}

}  // namespace quorix
