#include "base/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "base/exec_environment.h"
#include "base/signal_chain.h"
#include "base/testing/error_matchers.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("child-process-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A script in the test's folder; its path.
  std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), mode);
    return path;
  }

  // `body` run by sh, with both outputs read apart and the system's PATH.
  ChildOptions Shell(const std::string& body) {
    ChildOptions run;
    run.argv = {"/bin/sh", "-c", body};
    run.env = Environment::Of({{"PATH", "/usr/bin:/bin"}});
    run.stdin_from = ChildInput::kNull;
    run.stdout_to = ChildOutput::kRead;
    run.stderr_to = ChildOutput::kRead;
    run.on_stdout = AppendChunksTo(out_);
    run.on_stderr = AppendChunksTo(err_);
    return run;
  }

  fs::path dir_;
  std::string out_;
  std::string err_;
};

// Each standard stream passed, read or fed as asked; the child's environment and folder are
// the ones it is given.
TEST_F(ChildProcessTest, StreamsEnvironmentAndFolder) {
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  struct Case {
    std::string name;
    std::string body;
    std::function<void(ChildOptions&)> setup;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"outputs read apart", "echo out; echo err >&2", nullptr, "out\n", "err\n"},
      {"errors with the output", "echo out; echo err >&2",
       [](ChildOptions& r) { r.stderr_to = ChildOutput::kWithStdout; }, "out\nerr\n", ""},
      {"input from /dev/null", "cat; echo done", nullptr, "done\n", ""},
      {"input fed whole", "cat",
       [&](ChildOptions& r) {
         r.stdin_from = ChildInput::kFeed;
         r.input = big;
       },
       big, ""},
      // The child quits at once: what it left unread must not end this process.
      {"input left unread", "exit 0",
       [&](ChildOptions& r) {
         r.stdin_from = ChildInput::kFeed;
         r.input = big;
       },
       "", ""},
      {"empty input", "cat; echo done", [](ChildOptions& r) { r.stdin_from = ChildInput::kFeed; },
       "done\n", ""},
      {"environment and folder", "printf '%s %s' \"$PROBE\" \"$(pwd)\"",
       [&](ChildOptions& r) {
         r.env = r.env.With("PROBE", "from-the-run");
         r.dir = dir_.string();
       },
       "from-the-run " + dir_.string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.clear();
    err_.clear();
    ChildOptions run = Shell(c.body);
    if (c.setup) c.setup(run);
    const Result<ChildExit> exit = RunChild(run);
    ASSERT_THAT(exit, IsOk());
    EXPECT_TRUE(exit->Success()) << exit->Text();
    EXPECT_EQ(out_.size(), c.out.size());
    EXPECT_TRUE(out_ == c.out) << out_.substr(0, 200);
    EXPECT_EQ(err_, c.err);
  }
}

TEST_F(ChildProcessTest, TheTextOfHowItEnded) {
  const struct {
    std::string body;
    std::string text;
    bool success;
  } cases[] = {
      {"exit 0", "exit status 0", true},
      {"exit 3", "exit status 3", false},
      {"kill -TERM $$", "signal: terminated", false},
      {"kill -KILL $$", "signal: killed", false},
      // An abbreviation keeps its capitals; no core file is left behind.
      {"ulimit -c 0; kill -XCPU $$", "signal: CPU time limit exceeded", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ChildOptions run = Shell(c.body);
    run.signals = ChildSignals::kAll;
    const Result<ChildExit> exit = RunChild(run);
    ASSERT_THAT(exit, IsOk());
    EXPECT_EQ(exit->Text(), c.text);
    EXPECT_EQ(exit->Success(), c.success);
  }
}

// A name is found along the child's PATH (absolute folders only); a path is taken as given.
TEST_F(ChildProcessTest, TheProgramAndWhyItDoesNotStart) {
  Script("tool", "echo ran\n");
  const std::string plain = Script("plain", "echo ran\n", 0644);
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  // Only the program found writes to `out_`.
  const auto run = [&](const std::string& program, const std::string& path,
                       const std::string& dir = "") {
    ChildOptions options = Shell("");
    options.argv = {program};
    options.env = Environment::Of({{"PATH", path}});
    options.dir = dir;
    return RunChild(options);
  };
  const Result<ChildExit> found = run("tool", dir_.string());
  // A relative path is this process's, though the child starts in another folder.
  const Result<ChildExit> relative = run("./tool", "/nowhere", "/");
  const Result<ChildExit> missing = run("tool", "/nowhere");
  const Result<ChildExit> planted = run("tool", ":/nowhere");
  const Result<ChildExit> no_file = run((dir_ / "none").string(), "");
  const Result<ChildExit> not_executable = run(plain, "");
  fs::current_path(before);

  ASSERT_THAT(found, IsOk());
  EXPECT_TRUE(found->Success());
  ASSERT_THAT(relative, IsOk());
  EXPECT_TRUE(relative->Success());
  EXPECT_EQ(out_, "ran\nran\n");
  EXPECT_THAT(missing, IsErrorWithMessage("executable file not found in $PATH"));
  EXPECT_TRUE(missing.error().Is<ChildNotFound>());
  EXPECT_THAT(planted, IsErrorWithMessage(HasSubstr(R"(exec: "tool": found only through)")));
  EXPECT_TRUE(planted.error().Is<ChildNotFound>());
  EXPECT_TRUE(planted.error().Is<RelativePathEntry>());
  EXPECT_THAT(no_file, IsErrorWithMessage("cannot start: no such file or directory"));
  ASSERT_TRUE(no_file.error().Is<ChildStartError>());
  EXPECT_EQ(no_file.error().As<ChildStartError>()->error_number, ENOENT);
  EXPECT_THAT(not_executable, IsErrorWithMessage("cannot start: permission denied"));

  // A program the caller found already runs as given, whatever its name in argv.
  ChildOptions given = Shell("echo given");
  given.program = "/bin/sh";
  given.argv[0] = "named-elsewhere";
  given.env = Environment::Of({{"PATH", "/nowhere"}});
  ASSERT_THAT(RunChild(given), IsOk());
  EXPECT_EQ(out_, "ran\nran\ngiven\n");
}

// The child gets its three streams and no other descriptor of this process: not the
// runner's own pipe ends, nor one that something left open without O_CLOEXEC.
TEST_F(ChildProcessTest, TheChildSeesOnlyItsThreeStreams) {
  int leaked[2];
  ASSERT_EQ(::pipe(leaked), 0);
  const struct {
    std::string name;
    ChildInput in;
    ChildOutput err;
  } cases[] = {
      {"input fed, errors read", ChildInput::kFeed, ChildOutput::kRead},
      {"input from /dev/null, errors with the output", ChildInput::kNull, ChildOutput::kWithStdout},
      {"this process's input and errors", ChildInput::kInherit, ChildOutput::kInherit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.clear();
    // The shell's own descriptors, listed by another program: the shell opens none.
    ChildOptions run = Shell("ls /proc/$$/fd; true");
    run.stdin_from = c.in;
    run.input = "input";
    run.stderr_to = c.err;
    ASSERT_THAT(RunChild(run), IsOk());
    EXPECT_EQ(out_, "0\n1\n2\n");
  }
  ::close(leaked[0]);
  ::close(leaked[1]);
}

// The signal state the child starts with: this thread's (a blocked signal stays blocked,
// an ignored one ignored), or reset as asked; a child that owns the terminal gets its keys'
// signals at their default. The ending signals the runner blocks while it starts the child
// are never blocked in it.
TEST_F(ChildProcessTest, TheSignalsTheChildGets) {
  sigset_t blocked, saved_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &saved_mask), 0);
  struct sigaction ignore {
  }, saved_usr2{}, saved_int{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR2, &ignore, &saved_usr2);
  sigaction(SIGINT, &ignore, &saved_int);
  const auto bit = [](int sig) { return uint64_t{1} << (sig - 1); };
  const uint64_t ending = bit(SIGHUP) | bit(SIGINT) | bit(SIGTERM) | bit(SIGQUIT);
  const struct {
    ChildSignals signals;
    std::vector<int> defaults;
    bool owns_terminal;
    bool usr1_blocked;
    bool usr2_ignored;
    bool int_ignored;
  } cases[] = {
      {ChildSignals::kInherit, {}, false, true, true, true},
      {ChildSignals::kListed, {SIGUSR2}, false, false, false, true},
      {ChildSignals::kListed, {SIGINT}, false, false, true, false},
      {ChildSignals::kAll, {}, false, false, false, false},
      {ChildSignals::kInherit, {}, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.signals));
    SCOPED_TRACE(c.owns_terminal ? "owns the terminal" : "");
    out_.clear();
    ChildOptions run = Shell("");
    run.argv = {"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"};
    run.signals = c.signals;
    run.default_signals = c.defaults;
    run.owns_terminal = c.owns_terminal;
    const Result<ChildExit> exit = RunChild(run);
    ASSERT_THAT(exit, IsOk());
    std::istringstream lines(out_);
    uint64_t blk = 0, ign = 0;
    for (std::string name, mask; lines >> name >> mask;)
      (name == "SigBlk:" ? blk : ign) = std::stoull(mask, nullptr, 16);
    EXPECT_EQ((blk & bit(SIGUSR1)) != 0, c.usr1_blocked) << out_;
    EXPECT_EQ((ign & bit(SIGUSR2)) != 0, c.usr2_ignored) << out_;
    EXPECT_EQ((ign & bit(SIGINT)) != 0, c.int_ignored) << out_;
    EXPECT_EQ(blk & ending, 0u) << out_;
  }
  // And this process has its own dispositions back.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGUSR2, &saved_usr2, nullptr);
  pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
}

// What the program's ending handler found as it was put in place: by the first call, as
// the program's install does its work once.
struct EndingHandlerInstalls {
  int calls = 0;
  bool interrupt_ignored = false;  // SIGINT was ignored then
};
EndingHandlerInstalls installs;

void RecordEndingHandlerInstall() {
  if (installs.calls++ > 0) return;
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  installs.interrupt_ignored = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

// The program's ending handler, which ends a child with the process, is put in place before
// the child starts, and before the run ignores the interrupts that a child owning the
// terminal gets: put on them, it is theirs again once the run gives them back.
TEST_F(ChildProcessTest, TheProgramsEndingHandlerIsInPlaceBeforeTheChildAndItsIgnoredInterrupts) {
  SetEndingHandlerInstall(&RecordEndingHandlerInstall);
  for (const bool owns_terminal : {false, true}) {
    SCOPED_TRACE(owns_terminal ? "owns the terminal" : "");
    installs = {};
    ChildOptions run = Shell("true");
    run.owns_terminal = owns_terminal;
    ASSERT_THAT(RunChild(run), IsOk());
    EXPECT_GE(installs.calls, 1);
    EXPECT_FALSE(installs.interrupt_ignored);
  }
  SetEndingHandlerInstall(nullptr);
}

// Whether `pid` has ended: gone, or a zombie its new parent has not reaped yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

// Cancelled, the child is killed with what it started in its group, and the run ends, even
// where a child of its own that left the group still holds its output (it is still there
// when the run returns), and even with no pipe to wait on.
TEST_F(ChildProcessTest, ACancelledRunEndsAtOnce) {
  const std::string in_group = (dir_ / "in-group").string();
  const std::string away = (dir_ / "away").string();
  for (const bool pipes : {true, false}) {
    SCOPED_TRACE(pipes ? "pipes" : "no pipes");
    // The one away writes its pid once it has left.
    ChildOptions run = Shell("sleep 30 & echo $! > '" + in_group + "'; setsid sh -c 'echo $$ > \"" +
                             away + "\"; exec sleep 30' & exec sleep 30");
    if (!pipes) {
      run.stdout_to = ChildOutput::kInherit;
      run.stderr_to = ChildOutput::kInherit;
    }
    run.cancelled = [&] { return fs::exists(away) && fs::file_size(away) > 0; };
    const Result<ChildExit> exit = RunChild(run);
    pid_t killed = 0, held = 0;
    std::ifstream(in_group) >> killed;
    std::ifstream(away) >> held;
    ASSERT_GT(killed, 0);
    ASSERT_GT(held, 0);
    EXPECT_FALSE(Ended(held));
    ::kill(held, SIGKILL);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
      gone = Ended(killed);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << "what the child started in its group outlived it";
    if (!gone) ::kill(killed, SIGKILL);
    fs::remove(in_group);
    fs::remove(away);
    EXPECT_THAT(exit, IsErrorWithMessage("context canceled"));
    if (!exit) EXPECT_TRUE(exit.error().Is<ChildCancelled>());
  }
}

// Past its time limit the child is killed with what it started in its group, one that
// ignores SIGTERM too, and the run fails saying so; one that ends in time is a result.
TEST_F(ChildProcessTest, AChildPastItsTimeLimitIsKilledWithItsGroup) {
  const std::string in_group = (dir_ / "in-group").string();
  ChildOptions run =
      Shell("trap '' TERM; sleep 300 & echo $! > '" + in_group + "'; while :; do sleep 1; done");
  run.time_limit = std::chrono::milliseconds(1500);
  const Result<ChildExit> exit = RunChild(run);
  EXPECT_THAT(exit, IsErrorWithMessage("did not end within 1.5 s"));
  if (!exit) EXPECT_TRUE(exit.error().Is<ChildTimedOut>());
  pid_t started = 0;
  std::ifstream(in_group) >> started;
  ASSERT_GT(started, 0);
  bool gone = false;
  for (int i = 0; i < 400 && !gone; ++i) {
    gone = Ended(started);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(gone) << "what the child started in its group outlived it";
  if (!gone) ::kill(started, SIGKILL);

  ChildOptions quick = Shell("echo done");
  quick.time_limit = std::chrono::seconds(30);
  const Result<ChildExit> ended = RunChild(quick);
  ASSERT_TRUE(ended.has_value()) << ended.error().Message();
  EXPECT_TRUE(ended->Success());
  EXPECT_EQ(out_, "done\n");
}

// Asked to, the run ends once the child has exited and its output is whole, while a child
// it left in its group still holds its pipes: what the child wrote is kept, and so is what
// the one left writes until the output is whole, within the read's bound; the one left is
// killed with the group. Past the bound the run ends with what it has. Its limit is no
// longer counted once the child has exited.
TEST_F(ChildProcessTest, AnExitedChildsOutputIsReadUntilWholeThoughItsOwnChildHoldsIt) {
  const std::string left = (dir_ / "left").string();
  const std::string go = (dir_ / "go").string();
  const struct {
    std::string name, body, out;
  } cases[] = {
      {"whole at the exit", "sleep 300 & echo $! > '" + left + "'; echo whole", "whole\n"},
      {"made whole after it",
       "(until [ -e '" + go + "' ]; do sleep 0.01; done; echo le; exec sleep 300) & echo $! > '" +
           left + "'; printf who; : > '" + go + "'",
       "whole\n"},
      {"never whole", "sleep 300 & echo $! > '" + left + "'; printf half", "half"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.clear();
    fs::remove(left);
    fs::remove(go);
    ChildOptions run = Shell(c.body);
    run.time_limit = std::chrono::milliseconds(300);
    run.read_after_exit = std::chrono::milliseconds(1500);
    run.output_whole = [&] { return out_.ends_with("\n"); };
    const Result<ChildExit> exit = RunChild(run);
    ASSERT_THAT(exit, IsOk());
    EXPECT_TRUE(exit->Success()) << exit->Text();
    EXPECT_EQ(out_, c.out);
    pid_t held = 0;
    std::ifstream(left) >> held;
    ASSERT_GT(held, 0);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
      gone = Ended(held);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << "what the child left in its group outlived the run";
    if (!gone) ::kill(held, SIGKILL);
  }
}

// The time a stopped process spends stopped does not count against its child's limit:
// the child stops the waiting process as soon as it runs, is let go once the process has
// been stopped past the limit, and the run that is continued then ends as the child does.
TEST_F(ChildProcessTest, AStopOfTheWaitingProcessDoesNotCountAgainstTheLimit) {
  const std::string go = (dir_ / "go").string();
  constexpr auto kLimit = std::chrono::seconds(4);
  const pid_t waiter = ::fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    ChildOptions run = Shell("kill -STOP $PPID; while [ ! -e '" + go + "' ]; do sleep 0.01; done");
    run.time_limit = kLimit;
    const Result<ChildExit> exit = RunChild(run);
    ::_exit(!exit ? (exit.error().Is<ChildTimedOut>() ? 3 : 4) : exit->Success() ? 0 : 5);
  }
  bool stopped = false;
  for (int i = 0; i < 6000 && !stopped; ++i) {
    siginfo_t info{};
    stopped = ::waitid(P_PID, static_cast<id_t>(waiter), &info, WSTOPPED | WNOHANG) == 0 &&
              info.si_pid == waiter;
    if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(stopped) << "the child never stopped the waiting process";
  std::this_thread::sleep_for(kLimit + std::chrono::seconds(1));
  std::ofstream(go) << "";
  ::kill(waiter, SIGCONT);
  int status = 0;
  ASSERT_EQ(::waitpid(waiter, &status, 0), waiter);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the stop was counted as the child's time";
}

// Whatever ends the waiting process, SIGKILL included, its child ends with it: one that
// ignores the hang-up, in a group of its own or in the process's (one that owns the
// terminal), whether it was started on the main thread or on another that waits for it.
TEST_F(ChildProcessTest, NoChildOutlivesTheProcessThatStartedIt) {
  const std::string child_pid = (dir_ / "child.pid").string();
  for (const bool owns_terminal : {false, true}) {
    for (const bool on_a_thread : {false, true}) {
      SCOPED_TRACE(std::string(owns_terminal ? "in the group" : "in a group of its own") +
                   (on_a_thread ? ", from a thread" : ""));
      fs::remove(child_pid);
      const pid_t waiter = ::fork();
      ASSERT_GE(waiter, 0);
      if (waiter == 0) {
        ChildOptions run = Shell("trap '' HUP TERM; echo $$ > '" + child_pid + "'; exec sleep 300");
        run.owns_terminal = owns_terminal;
        auto wait = [&] { (void)RunChild(run); };
        if (on_a_thread) {
          std::thread(wait).join();
        } else {
          wait();
        }
        ::_exit(0);
      }
      pid_t child = -1;
      for (int i = 0; i < 2000 && child <= 0; ++i) {
        std::ifstream(child_pid) >> child;
        if (child <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_GT(child, 0) << "the child never ran";
      ASSERT_EQ(::kill(waiter, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(waiter, &status, 0), waiter);
      bool gone = false;
      for (int i = 0; i < 400 && !gone; ++i) {
        gone = Ended(child);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(gone) << "the child outlived the process that started it";
      if (!gone) ::kill(child, SIGKILL);
    }
  }
}

// A process whose standard streams are closed gives its pipes the lowest descriptors, the
// very ones of the child's streams: each still reaches the child where it belongs.
TEST_F(ChildProcessTest, PipesOnTheStreamsOwnDescriptorsReachTheirPlaces) {
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    for (int fd : {0, 1, 2}) ::close(fd);
    std::string out, err;
    ChildOptions run;
    run.argv = {"/bin/sh", "-c", "cat; echo to-err >&2"};
    run.env = Environment::Of({{"PATH", "/usr/bin:/bin"}});
    run.stdin_from = ChildInput::kFeed;
    run.input = "fed";
    run.stdout_to = ChildOutput::kRead;
    run.stderr_to = ChildOutput::kRead;
    run.on_stdout = AppendChunksTo(out);
    run.on_stderr = AppendChunksTo(err);
    const Result<ChildExit> exit = RunChild(run);
    ::_exit(!exit ? 3 : !exit->Success() ? 4 : out != "fed" ? 5 : err != "to-err\n" ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no start, 4: failed, 5: out, 6: err";
}

extern "C" void IgnoreAlarm(int) {}

// Signals that interrupt the wait (a handler without SA_RESTART) do not end it.
TEST_F(ChildProcessTest, TheWaitOutlastsInterruptions) {
  struct sigaction alarm {
  }, saved{};
  alarm.sa_handler = IgnoreAlarm;
  sigemptyset(&alarm.sa_mask);
  sigaction(SIGALRM, &alarm, &saved);
  // This thread's calls are the ones interrupted, every 2 ms.
  const pthread_t waiting = pthread_self();
  std::atomic<bool> done = false;
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(waiting, SIGALRM);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (const bool pipes : {true, false}) {
    SCOPED_TRACE(pipes ? "pipes" : "no pipes");
    out_.clear();
    ChildOptions run = Shell(pipes ? "sleep 0.3; echo done" : "sleep 0.3");
    if (!pipes) {
      run.stdout_to = ChildOutput::kInherit;
      run.stderr_to = ChildOutput::kInherit;
    }
    const Result<ChildExit> exit = RunChild(run);
    ASSERT_THAT(exit, IsOk());
    EXPECT_TRUE(exit->Success()) << exit->Text();
    if (pipes) EXPECT_EQ(out_, "done\n");
  }
  done = true;
  interrupter.join();
  sigaction(SIGALRM, &saved, nullptr);
}

}  // namespace
}  // namespace quorix
