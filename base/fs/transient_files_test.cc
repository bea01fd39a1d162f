// Lock and temporary files of a rewrite that a process ends in the middle of: by a
// termination signal, or by its own exit while another thread writes. Each case runs in a
// child process, which the test ends or lets end.
#include "base/fs/transient_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "base/fs/rewrite_file.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::transient_files_test {
namespace {

using quorix::Result;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// The child's end of a pipe it tells the parent through, and a stop until it is ended.
int tell_fd = -1;
[[noreturn]] void TellAndWait() {
  char c = 'x';
  (void)!::write(tell_fd, &c, 1);
  for (;;) ::pause();
}

// Runs `child` in a child process with the write end of a pipe as tell_fd; returns its
// pid once it has told (or ended), and the read end is closed.
pid_t StartChild(const std::function<void()>& child) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    tell_fd = fds[1];
    child();
    ::_exit(0);
  }
  ::close(fds[1]);
  char c;
  (void)!::read(fds[0], &c, 1);
  ::close(fds[0]);
  return pid;
}

Change Replace(std::string text) {
  return [text](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
    return text;
  };
}

// A termination signal while the lock is held (the change running) or with the temporary
// file complete (just before the rename): the process ends by the signal, the file keeps
// its text, and its folder keeps nothing else.
TEST(TransientFilesTest, ATerminationSignalLeavesNoLockOrTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool before_rename : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) +
                   (before_rename ? " before the rename" : " in the change"));
      TempHome home;
      const std::string path = home.Path("f.yaml");
      WriteFile(path, "old\n");
      const pid_t pid = StartChild([&] {
        if (before_rename) {
          RewriteOptions options;
          options.save.before_rename = [](const std::string&, const std::string&) {
            TellAndWait();
          };
          (void)RewriteFile(path, Replace("new\n"), options);
        } else {
          (void)RewriteFile(
              path, [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                TellAndWait();
              });
        }
      });
      ASSERT_GT(pid, 0);
      EXPECT_EQ(EntryNames(home.Dir()).size(),
                before_rename ? 3u : 2u);  // the lock, the temporary file
      ASSERT_EQ(::kill(pid, signal), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_EQ(ReadFile(path).value_or(""), "old\n");
      EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"f.yaml"});
    }
  }
}

// A signal the program handles itself is its handler's: the rewrite goes on under its
// lock and ends as usual.
TEST(TransientFilesTest, ASignalTheProgramHandlesIsLeftToItsHandler) {
  TempHome home;
  const std::string path = home.Path("f.yaml");
  WriteFile(path, "old\n");
  static std::atomic<bool> interrupted{false};
  const pid_t pid = StartChild([&] {
    struct sigaction act {};
    act.sa_handler = [](int) { interrupted = true; };
    ::sigaction(SIGINT, &act, nullptr);
    const Status s = RewriteFile(
        path, [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          char c = 'x';
          (void)!::write(tell_fd, &c, 1);
          while (!interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return std::string("new\n");
        });
    ::_exit(s ? 0 : 1);
  });
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path).value_or(""), "new\n");
  EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"f.yaml"});
}

// The program ends while another thread rewrites: a rewrite about to end is waited for
// and completes; one that does not end in time is cut off, and what it made is removed.
TEST(TransientFilesTest, TheProgramsEndWaitsForARewriteOrRemovesWhatItMade) {
  for (const bool ends_in_time : {true, false}) {
    SCOPED_TRACE(ends_in_time ? "ends in time" : "never ends");
    TempHome home;
    const std::string path = home.Path("f.yaml");
    WriteFile(path, "old\n");
    const pid_t pid = StartChild([&] {
      RewriteOptions options;
      if (!ends_in_time) {
        options.save.before_rename = [](const std::string&, const std::string&) {
          for (;;) ::pause();
        };
      }
      std::atomic<bool> started{false};
      std::thread writer([&] {
        (void)RewriteFile(
            path,
            [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
              started = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              return std::string("new\n");
            },
            options);
      });
      writer.detach();
      while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      FinishFileWrites(std::chrono::milliseconds(ends_in_time ? 10000 : 300));
      char c = 'x';
      (void)!::write(tell_fd, &c, 1);
      ::_exit(0);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(ReadFile(path).value_or(""), ends_in_time ? "new\n" : "old\n");
    EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"f.yaml"});
  }
}

// Watched before a command installs a handler of its own for a while (holding an
// interrupt, say) and gives back what it found: the signal still removes the files after.
TEST(TransientFilesTest, AHandlerInstalledAfterTheWatchGivesTheRemovalBack) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempHome home;
    const std::string path = home.Path("made.tmp");
    const pid_t pid = StartChild([&] {
      WatchEndingSignals();
      struct sigaction own {};
      struct sigaction found {};
      own.sa_handler = [](int) {};
      ::sigaction(signal, &own, &found);
      WriteFile(path, "code\n");
      TransientFile registered(path);
      ::sigaction(signal, &found, nullptr);
      TellAndWait();
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"made.tmp"});
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_THAT(EntryNames(home.Dir()), ::testing::IsEmpty());
  }
}

// A handler that ends the process itself removes them on its way out.
TEST(TransientFilesTest, RemovingNowTakesEveryRegisteredFileAndOnlyThose) {
  TempHome home;
  const std::string made = home.Path("made.tmp");
  const std::string forgotten = home.Path("forgotten.tmp");
  const pid_t pid = StartChild([&] {
    WriteFile(made, "a\n");
    WriteFile(forgotten, "b\n");
    TransientFile registered(made);
    TransientFile other(forgotten);
    other.Forget();
    RemoveTransientFilesNow();
    ::_exit(1);
  });
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"forgotten.tmp"});
}

// Two signals that end the process arrive within one hold: each is acted on once the hold
// goes, neither lost for the other. The first is passed on to a handler the program had
// before the removal came (it says so and returns), the second ends the process. Run in a
// fresh process, where the removal is not installed yet.
TEST(TransientFilesTest, EverySignalOfAHoldIsActedOnOnceItGoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct sigaction told {};
        told.sa_handler = [](int) {
          constexpr char kLine[] = "SIGUSR1 handled\n";
          (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        };
        ::sigaction(SIGUSR1, &told, nullptr);
        WatchEndingSignals();
        {
          const EndingSignalHold hold;
          ::raise(SIGUSR1);
          ::raise(SIGTERM);
          constexpr char kLine[] = "held\n";
          (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        }
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^held\nSIGUSR1 handled\n$");
}

}  // namespace
}  // namespace quorix::fs::transient_files_test
