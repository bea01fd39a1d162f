#include "base/waited_children.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "base/child_process.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `pid` has ended: gone, or a zombie its new parent has not reaped yet.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

// The state letter of /proc/<pid>/stat ('T' stopped, 'S' asleep, ...); '?' when gone.
char State(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return '?';
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 ? line[paren + 2] : '?';
}

// Whether `pid` is stopped, or is a shell held by the stop of the child it just forked by
// vfork, which waits in the system's 'D' state until that child runs again.
bool Halted(pid_t pid) {
  const char state = State(pid);
  return state == 'T' || state == 'D';
}

// Where the runner stands among process groups.
enum class Placement {
  kTestsGroup,  // the test's own
  kOwnGroup,    // one of its own, which its parent (the test) watches as a shell does
  kOwnSession,  // leader of a session of its own: no parent in it, the group orphaned
};

// Each case runs in a process of its own, which the signal ends.
class WaitedChildrenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("waited-children-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Forks a process that installs the handlers and runs `body` (the child's shell text) to
  // its end; returns its pid once the child has written its pid to `pid_file_`.
  pid_t StartRunner(const std::string& body, bool owns_terminal = false,
                    Placement placement = Placement::kTestsGroup) {
    const pid_t runner = ::fork();
    if (runner == 0) {
      if (placement == Placement::kOwnGroup) ::setpgid(0, 0);
      if (placement == Placement::kOwnSession) ::setsid();
      // A quit leaves no core behind.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      EndChildrenOnEndingSignals();
      StopChildrenWithTheProcess();
      ChildOptions run;
      run.argv = {"/bin/sh", "-c", "echo $$ > '" + pid_file_.string() + "'; " + body};
      run.env = Environment::Of({{"PATH", "/usr/bin:/bin"}});
      run.stdin_from = ChildInput::kNull;
      run.signals = ChildSignals::kAll;
      run.owns_terminal = owns_terminal;
      const Result<ChildExit> exit = RunChild(run);
      std::ofstream(dir_ / "runner-went-on") << (exit ? exit->Text() : exit.error().Message());
      ::_exit(0);
    }
    return runner;
  }

  // The child's pid, once it wrote it.
  pid_t ChildPid() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      const std::string text = ReadAll(pid_file_);
      if (!text.empty() && text.back() == '\n') return std::stoi(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  // The runner's wait status.
  static int Reap(pid_t runner) {
    int status = 0;
    while (::waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  fs::path dir_;
  fs::path pid_file_ =
      fs::temp_directory_path() / ("waited-children-" + std::to_string(::getpid())) / "child.pid";
};

// A termination signal sent to the process alone reaches the child: it ends (by its own
// trap, which tells the signal it got), and only then does the process end by the signal.
TEST_F(WaitedChildrenTest, ATerminationSignalEndsTheChildFirst) {
  const struct {
    int sig;
    std::string name;
  } cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGQUIT, "QUIT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pid_file_);
    const std::string got = (dir_ / "got").string();
    fs::remove(got);
    std::string traps;
    for (const char* name : {"HUP", "INT", "TERM", "QUIT"})
      traps += "trap 'echo " + std::string(name) + " > \"" + got + "\"; exit 7' " + name + "; ";
    const pid_t runner = StartRunner(traps + "while :; do sleep 0.1; done");
    const pid_t child = ChildPid();
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(runner, c.sig), 0);
    const int status = Reap(runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    EXPECT_TRUE(Gone(child));
    // The trap ran before the process ended: the signal was sent on, not a SIGKILL.
    EXPECT_EQ(ReadAll(got), c.name + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "runner-went-on"));
  }
}

// A termination signal that the handler passes on to one that lets the process go on (a
// write in place holds it, say) leaves errno as the interrupted code had it, whatever the
// calls that ended the children said: here kill and waitid both fail on a child gone already.
TEST_F(WaitedChildrenTest, TheHandlerLeavesErrnoAsItFoundIt) {
  const pid_t runner = ::fork();
  if (runner == 0) {
    struct sigaction goes_on {};
    goes_on.sa_handler = [](int) {};
    sigemptyset(&goes_on.sa_mask);
    ::sigaction(SIGTERM, &goes_on, nullptr);
    EndChildrenOnEndingSignals();
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    WaitedChild child;
    if (!child.Claim()) ::_exit(2);
    child.Started(gone, false);
    errno = EDOM;
    ::raise(SIGTERM);
    ::_exit(errno == EDOM ? 0 : 1);
  }
  const int status = Reap(runner);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "errno changed";
}

// A child that a termination signal ends by itself (it traps it), while the signal's handler
// ends the process on another thread: the child's waiter holds rather than go on as if the
// child had ended by itself (an edit taken as done), and the process ends by the signal.
TEST_F(WaitedChildrenTest, AWaiterWhoseChildEndsWithTheSignalHoldsWhileTheProcessEnds) {
  const pid_t runner = ::fork();
  if (runner == 0) {
    EndChildrenOnEndingSignals();
    // The waiter blocks the signal, so that its handler runs on this thread, which only
    // waits for the waiter.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    std::thread waiter([&] {
      ChildOptions run;
      run.argv = {"/bin/sh", "-c",
                  "trap 'exit 0' TERM; echo $$ > '" + pid_file_.string() +
                      "'; while :; do sleep 0.01; done"};
      run.env = Environment::Of({{"PATH", "/usr/bin:/bin"}});
      run.stdin_from = ChildInput::kNull;
      run.signals = ChildSignals::kAll;
      (void)RunChild(run);
      std::ofstream(dir_ / "runner-went-on") << "went on";
      ::_exit(0);
    });
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    waiter.join();
    ::_exit(2);
  }
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0);
  // As a shell's kill of a job reaches each of its processes.
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  ASSERT_EQ(::kill(runner, SIGTERM), 0);
  const int status = Reap(runner);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(dir_ / "runner-went-on")) << "the waiter went on";
  EXPECT_TRUE(Gone(child));
}

// A child that ignores the signal is killed after a moment; the process still ends by the
// signal it got.
TEST_F(WaitedChildrenTest, AChildThatIgnoresTheSignalIsKilledAfterAMoment) {
  const pid_t runner = StartRunner("trap '' TERM; while :; do sleep 1; done");
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0);
  const auto start = Clock::now();
  ASSERT_EQ(::kill(runner, SIGTERM), 0);
  const int status = Reap(runner);
  EXPECT_GE(Clock::now() - start, kChildEndGrace);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Gone(child));
}

// What the terminal sends its foreground group (an interrupt key; the hang-up at the end
// of a session leader the process is not) reaches a child in the process's group already,
// so it is not sent a second, which would make some programs give up their own clean end;
// a child in a group of its own is sent it once. The hang-up of a closed terminal reaches
// the session leader alone: it is sent on to every child.
TEST_F(WaitedChildrenTest, ASignalFromTheTerminalReachesEachChildOnce) {
  const struct {
    std::string name;
    int sig;
    bool owns_terminal;
    bool session_leader;
  } cases[] = {
      {"interrupt key, child in a group of its own", SIGINT, false, false},
      {"hang-up at the session's end, child in the terminal's group", SIGHUP, true, false},
      {"hang-up at the session's end, child in a group of its own", SIGHUP, false, false},
      {"closed terminal, child in the terminal's group", SIGHUP, true, true},
      {"closed terminal, child in a group of its own", SIGHUP, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pid_file_);
    const fs::path count = dir_ / "count";
    fs::remove(count);
    const pid_t runner = ::fork();
    if (runner == 0) {
      // The runner's group stands for the terminal's foreground group.
      if (c.session_leader) {
        ::setsid();
      } else {
        ::setpgid(0, 0);
      }
      EndChildrenOnEndingSignals();
      // The test stands in for the terminal: it signals what of the group is not this
      // process (the child, where it stayed in the group), and, once the child counted
      // that, this process with the kernel's own code, as the terminal's driver does.
      std::thread terminal([&] {
        std::string pid_text;
        while (pid_text.empty() || pid_text.back() != '\n') {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          pid_text = ReadAll(pid_file_);
        }
        const pid_t child = std::stoi(pid_text);
        if (!c.session_leader && ::getpgid(child) == ::getpgrp()) {
          ::kill(child, c.sig);
          while (ReadAll(count) != "1\n") std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        siginfo_t info{};
        info.si_signo = c.sig;
        info.si_code = SI_KERNEL;
        // Only a thread's own signal may carry the kernel's code.
        ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::gettid(), c.sig, &info);
      });
      terminal.detach();
      ChildOptions run;
      // Counts the signals it gets, and ends a moment after the first (time for a second).
      run.argv = {"/bin/sh", "-c",
                  "echo $$ > '" + pid_file_.string() + "'; n=0; trap 'n=$((n+1)); echo $n > \"" +
                      count.string() +
                      "\"' INT HUP; while [ $n = 0 ]; do sleep 0.05; done; sleep 0.3"};
      run.env = Environment::Of({{"PATH", "/usr/bin:/bin"}});
      run.stdin_from = ChildInput::kNull;
      run.signals = ChildSignals::kAll;
      run.owns_terminal = c.owns_terminal;
      RunChild(run);
      ::_exit(0);
    }
    const int status = Reap(runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    EXPECT_EQ(ReadAll(count), "1\n");
  }
}

// A child that leads a group of its own (a shim that runs the real program as its child):
// the signal reaches the whole group, which has its moment to end after the shim is gone,
// and what is left of it after that moment is killed.
TEST_F(WaitedChildrenTest, ATerminationSignalEndsTheChildsWholeGroup) {
  const fs::path inner_pid = dir_ / "inner.pid";
  const fs::path got = dir_ / "got";
  const fs::path cleaned = dir_ / "cleaned";
  const struct {
    std::string name;
    std::string inner;  // the real program's body
    bool cleans_up;
  } cases[] = {
      {"cleans up after the shim ended",
       "trap 'echo TERM > \"" + got.string() + "\"; sleep 0.5; : > \"" + cleaned.string() +
           "\"; exit 0' TERM; while :; do sleep 0.05; done",
       true},
      {"ignores the signal", "trap '' TERM; while :; do sleep 0.1; done", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : {pid_file_, inner_pid, got, cleaned}) fs::remove(p);
    const fs::path program = dir_ / "inner.sh";
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << inner_pid.string() << "'\n"
                           << c.inner << "\n";
    fs::permissions(program, fs::perms::owner_all);
    // The shim ends at the signal, as a shell that waits for its child does.
    const pid_t runner = StartRunner("'" + program.string() + "'; exit $?");
    ASSERT_GT(ChildPid(), 0);
    pid_t inner = -1;
    for (int i = 0; i < 2000 && inner <= 0; ++i) {
      const std::string text = ReadAll(inner_pid);
      if (!text.empty() && text.back() == '\n') inner = std::stoi(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(inner, 0);
    ASSERT_EQ(::kill(runner, SIGTERM), 0);
    const int status = Reap(runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(Gone(inner)) << "the shim's child outlived the run";
    EXPECT_EQ(fs::exists(got), c.cleans_up);
    EXPECT_EQ(fs::exists(cleaned), c.cleans_up) << "killed while it cleaned up";
    if (!Gone(inner)) ::kill(inner, SIGKILL);
  }
}

// A child that owns the terminal has its keys: SIGINT and SIGQUIT leave this process
// waiting for it, and it goes on once the child ends by itself. A termination signal still
// ends both.
TEST_F(WaitedChildrenTest, AChildOwningTheTerminalKeepsInterruptsUntilItEnds) {
  const pid_t runner =
      StartRunner("trap 'exit 3' INT; while :; do sleep 0.1; done", /*owns_terminal=*/true);
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0);
  ASSERT_EQ(::kill(runner, SIGINT), 0);
  ASSERT_EQ(::kill(runner, SIGQUIT), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  EXPECT_EQ(::waitpid(runner, &status, WNOHANG), 0) << "the run ended on an interrupt";
  EXPECT_FALSE(Gone(child));
  // The child ends by itself (here by the interrupt its terminal would have sent it).
  ASSERT_EQ(::kill(child, SIGINT), 0);
  status = Reap(runner);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadAll(dir_ / "runner-went-on"), "exit status 3");

  fs::remove(pid_file_);
  const pid_t ended = StartRunner("while :; do sleep 0.1; done", /*owns_terminal=*/true);
  const pid_t its_child = ChildPid();
  ASSERT_GT(its_child, 0);
  ASSERT_EQ(::kill(ended, SIGTERM), 0);
  status = Reap(ended);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Gone(its_child));
}

// A stop of the process (the suspend key, a read or a write of the terminal from the
// background) stops a child's whole group with it: a shim's own child counts no further
// while the process is stopped, goes on once the process alone is continued, and the run
// then ends as it would have. A child in the process's group is sent no stop: the terminal
// stops it itself. Where the system drops the stop of an orphaned group, the children go
// on as the process does.
TEST_F(WaitedChildrenTest, AStopOfTheProcessStopsTheChildsGroupUntilItContinues) {
  const fs::path count = dir_ / "count";
  const fs::path inner_pid = dir_ / "inner.pid";
  const fs::path finish = dir_ / "finish";
  // The real program: counts while it runs, and ends once told to.
  const fs::path program = dir_ / "counter.sh";
  std::ofstream(program) << "#!/bin/sh\necho $$ > '" << inner_pid.string() << "'\n"
                         << "n=0\nwhile [ ! -e '" << finish.string() << "' ]; do\n"
                         << "  n=$((n+1)); echo $n > '" << count.string() << ".new'; mv '"
                         << count.string() << ".new' '" << count.string() << "'\n"
                         << "  sleep 0.02\ndone\n";
  fs::permissions(program, fs::perms::owner_all);
  const struct {
    std::string name;
    int sig;
    bool owns_terminal;
    Placement placement;
    bool stops;  // whether the system stops the runner
  } cases[] = {
      {"suspend key, child in a group of its own", SIGTSTP, false, Placement::kOwnGroup, true},
      {"read from the background", SIGTTIN, false, Placement::kOwnGroup, true},
      {"write from the background", SIGTTOU, false, Placement::kOwnGroup, true},
      {"suspend key, child in the terminal's group", SIGTSTP, true, Placement::kOwnGroup, true},
      {"orphaned group", SIGTSTP, false, Placement::kOwnSession, false},
  };
  const auto read_count = [&] {
    const std::string text = ReadAll(count);
    return text.empty() ? 0 : std::stoi(text);
  };
  // Whether the count passes `past` within a few seconds.
  const auto counts_past = [&](int past) {
    for (int i = 0; i < 1000; ++i) {
      if (read_count() > past) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : {pid_file_, inner_pid, count, finish, dir_ / "runner-went-on"})
      fs::remove(p);
    // The shim runs the real program as its child, as a shell that waits for it.
    const pid_t runner =
        StartRunner("'" + program.string() + "'; exit $?", c.owns_terminal, c.placement);
    const pid_t shim = ChildPid();
    ASSERT_GT(shim, 0);
    ASSERT_TRUE(counts_past(0)) << "the real program never counted";
    const pid_t inner = std::stoi(ReadAll(inner_pid));

    ASSERT_EQ(::kill(runner, c.sig), 0);
    int status = 0;
    if (c.stops) {
      ASSERT_EQ(::waitpid(runner, &status, WUNTRACED), runner);
      ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == c.sig) << status;
    }
    if (c.stops && !c.owns_terminal) {
      for (int i = 0; i < 1000 && (!Halted(inner) || !Halted(shim)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_TRUE(Halted(inner)) << "the real program runs on while the run is stopped";
      EXPECT_TRUE(Halted(shim));
      const int stopped_at = read_count();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(read_count(), stopped_at);
    } else {
      // Stopped by no one: the system dropped the runner's stop, or the child is in the
      // runner's group, where this test, standing for the terminal, sent it none.
      EXPECT_TRUE(counts_past(read_count() + 2)) << "the child stopped";
      if (!c.stops) EXPECT_EQ(::waitpid(runner, &status, WNOHANG | WUNTRACED), 0);
    }
    // The process alone is continued, as a SIGCONT to it does.
    ASSERT_EQ(::kill(runner, SIGCONT), 0);
    EXPECT_TRUE(counts_past(read_count() + 2)) << "the real program stays stopped";
    EXPECT_FALSE(Halted(shim));
    std::ofstream(finish) << "";
    status = Reap(runner);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadAll(dir_ / "runner-went-on"), "exit status 0");
    if (!Gone(inner)) ::kill(inner, SIGKILL);
  }
}

}  // namespace
}  // namespace quorix
