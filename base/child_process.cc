#include "base/child_process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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

// What the child does between the fork and its program, all of it prepared before the
// fork: after it the child may only make system calls (another thread may have held a lock
// at the fork).
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* dir = nullptr;  // null: this process's
  // Each standard stream's source: a descriptor, kFromDevNull, or kKept (this process's).
  static constexpr int kKept = -1;
  static constexpr int kFromDevNull = -2;
  int streams[3] = {kKept, kKept, kKept};
  sigset_t mask;      // blocked in the child
  sigset_t defaults;  // at their default action in the child
  pid_t group = 0;    // the group of its own to join, led by its warden; 0: this process's
  pid_t parent = 0;
  int report_fd = -1;  // where a failure's errno goes; closed on exec
};

// "cannot start: no such file or directory".
Error StartError(int error_number) {
  ChildStartError kind;
  kind.error_number = error_number;
  return Error::Of(std::move(kind), "cannot start: " + SystemText(std::strerror(error_number)));
}

// Tells the parent why the child cannot run its program, and ends the child.
[[noreturn]] void FailInChild(const ChildPlan& plan) {
  const int error = errno;
  while (::write(plan.report_fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// The child's side of the start, every signal blocked (as the parent forked). Its program
// runs with its streams, its group and its signals, and is killed when this process ends,
// whatever ends it (SIGKILL included): no child outlives the program.
[[noreturn]] void BecomeTheChild(ChildPlan plan) {
  // No handler of this process runs in the child once its signals are let through.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) continue;
    const bool handled = (now.sa_flags & SA_SIGINFO) != 0 ||
                         (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN);
    if (handled || sigismember(&plan.defaults, sig) == 1) {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(sig, &dfl, nullptr);
    }
  }
  // The report's descriptor too stays clear of the streams' places.
  if (plan.report_fd <= STDERR_FILENO) {
    plan.report_fd = ::fcntl(plan.report_fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (plan.report_fd < 0) ::_exit(127);
  }
  if (plan.group != 0 && ::setpgid(0, plan.group) != 0) FailInChild(plan);
  // The death signal comes with the end of the thread that forked, which waits for this
  // child until it is reaped; a parent already gone left no one to send it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailInChild(plan);
  if (::getppid() != plan.parent) ::_exit(127);
  // Each source first above the three streams, so that none is overwritten by another's
  // move (a pipe may have been given descriptor 0 where this process had closed it).
  int sources[3];
  for (int i = 0; i < 3; ++i) {
    sources[i] = plan.streams[i];
    if (sources[i] == ChildPlan::kFromDevNull) {
      sources[i] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (sources[i] < 0) FailInChild(plan);
    }
    if (sources[i] >= 0 && sources[i] <= STDERR_FILENO) {
      sources[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      if (sources[i] < 0) FailInChild(plan);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0 && ::dup2(sources[i], i) < 0) FailInChild(plan);
  }
  // The child gets its three streams and nothing else, whatever another thread or library
  // left open without O_CLOEXEC; the report's descriptor closes on exec.
  if (plan.report_fd > STDERR_FILENO + 1)
    ::syscall(SYS_close_range, STDERR_FILENO + 1, plan.report_fd - 1, 0);
  ::syscall(SYS_close_range, plan.report_fd + 1, ~0U, 0);
  if (plan.dir != nullptr && ::chdir(plan.dir) != 0) FailInChild(plan);
  ::sigprocmask(SIG_SETMASK, &plan.mask, nullptr);
  ::execve(plan.program, plan.argv, plan.envp);
  FailInChild(plan);
}

// The leader of a child's process group of its own: a fork of this process that runs no
// program, holds none of its descriptors but the read end of a pipe whose write end only
// this process holds, and has every signal blocked (as forked), so that none but SIGKILL
// ends it and none stops it. When this process ends, however it ends (SIGKILL of it or of
// its job included, which no handler of its own sees), its descriptors close and the read
// ends: the warden kills its whole group, itself with it. So what the child starts in
// turn, in the child's group, never outlives the run, whatever it makes of the signals
// it gets (a helper that ignores them, a stopped one). While the run lasts the warden
// stays: the group's ID, its pid, is no other process's until the run reaps it.
class GroupWarden {
 public:
  GroupWarden() = default;
  ~GroupWarden() { Dismiss(false); }
  GroupWarden(const GroupWarden&) = delete;
  GroupWarden& operator=(const GroupWarden&) = delete;

  /// Forks the warden, every signal blocked on this thread across the fork.
  Status Start() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Fail(StartError(errno));
    UniqueFd watched(ends[0]);
    hold_.Reset(ends[1]);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::fork();
    if (pid == 0) Watch(watched.get());
    const int fork_error = errno;
    if (pid > 0) ::setpgid(pid, pid);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) return Fail(StartError(fork_error));
    pid_ = pid;
    return Ok();
  }

  /// The group's ID.
  pid_t group() const { return pid_; }

  /// Ends the warden and reaps it; with `group_too`, every other member of its group first.
  void Dismiss(bool group_too) {
    if (pid_ <= 0) return;
    ::kill(group_too ? -pid_ : pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    hold_.Close();
  }

 private:
  // The warden's whole life: system calls only, as after any fork of this process.
  [[noreturn]] static void Watch(int watched) {
    if (::setpgid(0, 0) != 0) ::_exit(127);
    // Nothing of this process's is held (no terminal, no pipe of the child's), the write
    // end of its own pipe least of all.
    if (watched > 0) ::syscall(SYS_close_range, 0, watched - 1, 0);
    ::syscall(SYS_close_range, watched + 1, ~0U, 0);
    char byte;
    ssize_t n;
    do {
      n = ::read(watched, &byte, 1);
    } while (n > 0 || (n < 0 && errno == EINTR));
    ::kill(-::getpid(), SIGKILL);
    ::_exit(0);
  }

  pid_t pid_ = -1;
  UniqueFd hold_;
};

// Forks the child of `plan`: its pid, and in `report` where it tells what kept it from
// running its program (ChildStarted). Every signal is blocked on this thread across the
// fork, so that no handler runs in the child; `registration` learns the pid before they
// are let through again.
Result<pid_t> ForkChild(ChildPlan plan, WaitedChild& registration, UniqueFd& report) {
  UniqueFd report_write;
  {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Fail(SystemText(std::strerror(errno)));
    report.Reset(ends[0]);
    report_write.Reset(ends[1]);
  }
  plan.report_fd = report_write.get();
  plan.parent = ::getpid();
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) BecomeTheChild(plan);
  const int fork_error = errno;
  // Set here too, so that the child is in the group before it is signalled as one, whichever
  // of the two runs first (the child's exec makes a late one fail, harmlessly).
  if (pid > 0 && plan.group != 0) ::setpgid(pid, plan.group);
  registration.Started(pid > 0 ? pid : -1, plan.group);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) return Fail(StartError(fork_error));
  return pid;
}

// Whether the child forked by ForkChild runs its program; else it has ended, and is
// reaped here. Bounded by the child: its exec or its end closes the report's descriptor.
Status ChildStarted(pid_t pid, UniqueFd& report, WaitedChild& registration) {
  int error = 0;
  ssize_t n;
  while ((n = ::read(report.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  report.Close();
  if (n <= 0) return Ok();
  registration.Forget();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return Fail(StartError(error));
}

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
  ChildPlan plan;
  if (options.stdin_from == ChildInput::kNull) {
    plan.streams[STDIN_FILENO] = ChildPlan::kFromDevNull;
  } else if (options.stdin_from == ChildInput::kFeed) {
    if (Status s = OpenPipe(in_read, in_write); !s) return Fail(s.error());
    plan.streams[STDIN_FILENO] = in_read.get();
  }
  if (options.stdout_to == ChildOutput::kRead) {
    if (Status s = OpenPipe(out_read, out_write); !s) return Fail(s.error());
    plan.streams[STDOUT_FILENO] = out_write.get();
  }
  if (options.stderr_to == ChildOutput::kRead) {
    if (Status s = OpenPipe(err_read, err_write); !s) return Fail(s.error());
    plan.streams[STDERR_FILENO] = err_write.get();
  } else if (options.stderr_to == ChildOutput::kWithStdout && out_write.get() >= 0) {
    plan.streams[STDERR_FILENO] = out_write.get();
  }
  if (!options.dir.empty()) plan.dir = options.dir.c_str();

  std::optional<IgnoredInterrupts> interrupts;
  if (options.owns_terminal) interrupts.emplace();
  // From the registration to the start no ending or stop signal is handled on this thread; the
  // child gets the mask this thread had, or none.
  std::optional<BlockedHandledSignals> blocked;
  blocked.emplace();
  plan.mask = blocked->saved();
  sigemptyset(&plan.defaults);
  if (options.signals != ChildSignals::kInherit) {
    sigemptyset(&plan.mask);
    if (options.signals == ChildSignals::kAll) sigfillset(&plan.defaults);
    for (int sig : options.default_signals) sigaddset(&plan.defaults, sig);
  }
  if (options.owns_terminal) {
    sigaddset(&plan.defaults, SIGINT);
    sigaddset(&plan.defaults, SIGQUIT);
  }
  // A child that does not own the terminal is in a group of its own, led by its warden, so
  // that an ending signal and the kill reach what it starts in turn (a shim's real
  // program), and this process's end does too. One that owns it stays in this process's
  // group, the terminal's foreground group: its keys reach it, it may read the terminal
  // without being stopped, and the job's kill reaches what it starts.
  const bool own_group = !options.owns_terminal;
  GroupWarden warden;
  if (own_group) {
    if (Status s = warden.Start(); !s) return Fail(s.error());
    plan.group = warden.group();
  }
  const pid_t group = plan.group;

  std::vector<char*> argv;
  for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const ExecBlock envp(options.env);
  plan.program = program.c_str();
  plan.argv = argv.data();
  plan.envp = envp.get();
  WaitedChild registration;
  registration.Claim();
  UniqueFd report;
  Result<pid_t> started = ForkChild(plan, registration, report);
  blocked.reset();
  in_read.Close();
  out_write.Close();
  err_write.Close();
  if (!started) return Fail(started.error());
  const pid_t pid = *started;
  if (Status s = ChildStarted(pid, report, registration); !s) return Fail(s.error());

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
  // With read_after_exit, once the child has exited: until when its pipes are read on.
  std::optional<std::chrono::steady_clock::time_point> exited_until;
  // The time the child has taken as the limit counts it: each look below comes at most
  // kLook after the last while this process runs, so a longer gap is a stop of the process
  // (its children stopped with it) or a starved processor, and counts as one step only.
  TimeSpent spent;
  char buffer[65536];
  while (true) {
    if (!cancelled && !exited_until && options.time_limit && spent.Look() >= *options.time_limit) {
      timed_out = true;
    }
    if (!cancelled && (timed_out || (options.cancelled && options.cancelled()))) {
      // Its group, whose warden is not reaped yet: the ID is still the group's.
      ::kill(own_group ? -group : pid, SIGKILL);
      cancelled = true;
    }
    // A killed program's own children may hold its output open; do not wait for them. Nor,
    // with no pipe left, wait longer than the next look at the cancellation.
    const bool pipes = out_read.get() >= 0 || err_read.get() >= 0 || in_write.get() >= 0;
    if ((cancelled || !pipes) && HasEnded(pid)) {
      ended = true;
      break;
    }
    // The child's exit, not the end of its pipes, may end the run: then what it wrote is
    // read until it is whole, for a bounded moment.
    if (!cancelled && options.read_after_exit && !exited_until && HasEnded(pid)) {
      exited_until = std::chrono::steady_clock::now() + *options.read_after_exit;
    }
    if (exited_until && (!pipes || (options.output_whole && options.output_whole()) ||
                         std::chrono::steady_clock::now() >= *exited_until)) {
      ended = true;
      break;
    }
    const bool watch_exit = options.read_after_exit && !exited_until && !cancelled;
    const bool watch_end = cancelled || !pipes || watch_exit;
    const bool looks = options.cancelled || options.time_limit;
    if ((cancelled || !pipes) && end_fd.get() < 0 && !looks) break;
    pollfd fds[4] = {{out_read.get(), POLLIN, 0},
                     {err_read.get(), POLLIN, 0},
                     {in_write.get(), POLLOUT, 0},
                     {watch_end ? end_fd.get() : -1, POLLIN, 0}};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Without an end to watch, the exit is looked for as often as the cancellation is.
    if (looks || (watch_exit && end_fd.get() < 0))
      deadline = std::chrono::steady_clock::now() + kLook;
    if (exited_until && (!deadline || *exited_until < *deadline)) deadline = *exited_until;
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
  // What a child whose exit ends the run left in its group, holding its pipes or not, ends
  // with it; the group's ID is still its warden's.
  if (own_group && options.read_after_exit) ::kill(-group, SIGKILL);
  registration.Forget();
  int status = 0;
  if (Status s = Reap(pid, status); !s) return Fail(s.error());
  // What the child left in its group stays (a browser its opener started), but for a child
  // whose exit ends the run: that group is gone already.
  warden.Dismiss(false);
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
