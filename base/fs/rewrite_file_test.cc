#include "base/fs/rewrite_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <variant>
#include <vector>

#include "base/fs/content_lock.h"
#include "base/fs/file_lock.h"
#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::Result;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

RewriteOptions Modes(mode_t new_mode, bool keep_mode) {
  RewriteOptions options;
  options.new_mode = new_mode;
  options.keep_mode = keep_mode;
  return options;
}

// A change that appends `line` to whatever the file holds.
Change Append(std::string line) {
  return [line](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
    return current.value_or("") + line + "\n";
  };
}

// Paths to one file: the file, a link to it, a chain of links (relative and absolute
// hops), and a link inside a directory reached through a linked directory.
struct Paths {
  explicit Paths(const TempHome& home)
      : target(home.Path("dotfiles/shared.yaml")),
        all{target, home.Path(".app/shared.yaml"), home.Path(".app/chain"),
            home.Path("linked-app/shared.yaml")} {
    std::filesystem::create_directories(home.Path("dotfiles"));
    std::filesystem::create_directories(home.Path(".app"));
    EXPECT_EQ(::symlink("../dotfiles/shared.yaml", all[1].c_str()), 0);
    EXPECT_EQ(::symlink(home.Path(".app/hop").c_str(), all[2].c_str()), 0);
    EXPECT_EQ(::symlink("shared.yaml", home.Path(".app/hop").c_str()), 0);
    EXPECT_EQ(::symlink(".app", home.Path("linked-app").c_str()), 0);
  }
  std::string target;
  std::vector<std::string> all;
};

// Processes (and threads within each) appending at once, each through another path to
// the one file: every line survives, and nothing is left beside the file or the links.
TEST(RewriteFileTest, ConcurrentWritersLoseNothing) {
  TempHome home;
  const Paths paths(home);
  const std::string& path = paths.target;
  constexpr int kProcesses = 8;
  constexpr int kThreads = 2;
  constexpr int kRounds = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      std::vector<std::thread> threads;
      std::vector<char> results(kThreads, 1);
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
          for (int i = 0; i < kRounds; ++i) {
            const std::string line =
                std::to_string(p) + "-" + std::to_string(t) + "-" + std::to_string(i);
            if (!RewriteFile(paths.all[p % paths.all.size()], Append(line))) results[t] = 0;
          }
        });
      }
      for (std::thread& t : threads) t.join();
      for (char r : results) ok = ok && r;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<std::string> lines;
  const std::string text = ReadFile(path).value_or("");
  int count = 0;
  for (std::string_view line : quorix::Lines(text)) {
    lines.emplace(line);
    ++count;
  }
  EXPECT_EQ(count, kProcesses * kThreads * kRounds);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kProcesses * kThreads * kRounds));
  EXPECT_EQ(EntryNames(home.Path("dotfiles")), std::set<std::string>{"shared.yaml"});
  EXPECT_EQ(EntryNames(home.Path(".app")), (std::set<std::string>{"shared.yaml", "chain", "hop"}));
}

// While one path to the file holds its lock, a rewrite through every other path waits.
TEST(RewriteFileTest, EveryPathToAFileTakesItsOneLock) {
  TempHome home;
  const Paths paths(home);
  for (size_t holder = 0; holder < paths.all.size(); ++holder) {
    for (size_t other = 0; other < paths.all.size(); ++other) {
      if (other == holder) continue;
      std::atomic<bool> released{false};
      std::atomic<bool> wrote_early{false};
      std::thread waiter;
      ASSERT_THAT(
          RewriteFile(paths.all[holder],
                      [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                        waiter = std::thread([&] {
                          EXPECT_THAT(RewriteFile(paths.all[other],
                                                  [&](const std::optional<std::string>&)
                                                      -> Result<std::optional<std::string>> {
                                                    wrote_early = !released;
                                                    return std::nullopt;
                                                  }),
                                      IsOk());
                        });
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        released = true;
                        return std::nullopt;
                      }),
          IsOk());
      waiter.join();
      EXPECT_FALSE(wrote_early) << paths.all[holder] << " then " << paths.all[other];
    }
  }
}

// A link pointed at another file while a writer waits for the lock of its old target:
// the writer takes the lock of the new target before it reads, and so waits for that
// file's own writer instead of overwriting its change.
TEST(RewriteFileTest, ALinkPointedElsewhereWhileWaitingTakesTheNewTargetsLock) {
  TempHome home;
  const std::string first = home.Path("first");
  const std::string second = home.Path("second");
  const std::string link = home.Path("link");
  ASSERT_EQ(::symlink("first", link.c_str()), 0);
  auto wait_for = [](std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // Change of a rewrite that holds its lock until told to go on.
  auto holding = [&](std::atomic<bool>& holds, std::atomic<bool>& go, std::string line) {
    return [&holds, &go,
            line](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
      holds = true;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return current.value_or("") + line + "\n";
    };
  };
  std::atomic<bool> first_held{false}, first_go{false}, second_held{false}, second_go{false};
  std::thread on_first(
      [&] { EXPECT_THAT(RewriteFile(first, holding(first_held, first_go, "1")), IsOk()); });
  wait_for(first_held);
  std::thread through_link([&] { EXPECT_THAT(RewriteFile(link, Append("link")), IsOk()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waiting on first's lock
  std::thread on_second(
      [&] { EXPECT_THAT(RewriteFile(second, holding(second_held, second_go, "2")), IsOk()); });
  wait_for(second_held);
  EXPECT_EQ(::symlink("second", home.Path("link.new").c_str()), 0);
  EXPECT_EQ(::rename(home.Path("link.new").c_str(), link.c_str()), 0);
  first_go = true;
  on_first.join();
  // The writer through the link finds its lock gone, and the link leading elsewhere.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  second_go = true;
  on_second.join();
  through_link.join();
  EXPECT_EQ(ReadFile(first), "1\n");
  EXPECT_EQ(ReadFile(second), "2\nlink\n");
  EXPECT_EQ(EntryNames(home.Dir()), (std::set<std::string>{"first", "second", "link"}));
}

TEST(RewriteFileTest, TheChangeSeesTheFileAndDecidesWhatIsWritten) {
  TempHome home;
  const std::string path = home.Path("f");
  std::vector<std::optional<std::string>> seen;
  auto record = [&](std::optional<std::string> next) {
    return [&seen,
            next](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
      seen.push_back(current);
      return next;
    };
  };
  // Nothing to write into a missing file: it stays missing, and so does the lock file.
  ASSERT_THAT(RewriteFile(path, record(std::nullopt)), IsOk());
  EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{});
  ASSERT_THAT(RewriteFile(path, record("one")), IsOk());
  ASSERT_THAT(RewriteFile(path, record(std::nullopt)), IsOk());
  EXPECT_EQ(ReadFile(path), "one");
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "one"}));

  // A failing change writes nothing and its error is returned as it is, whatever on_error
  // does with the rewrite's own failures.
  RewriteOptions dressed;
  dressed.on_error = [](RewriteStep, quorix::Error e) {
    return quorix::Error::Wrap("dressed", std::move(e));
  };
  EXPECT_THAT(RewriteFile(
                  path,
                  [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                    return quorix::Fail("bad value");
                  },
                  dressed),
              IsErrorWithMessage("bad value"));
  EXPECT_EQ(ReadFile(path), "one");
}

TEST(RewriteFileTest, ModesOfNewAndExistingFiles) {
  TempHome home;
  ::umask(077);
  const std::string path = home.Path("f");
  ASSERT_THAT(RewriteFile(path, Append("a"), Modes(0644, true)), IsOk());
  EXPECT_EQ(FileMode(path), 0644u);  // exactly, whatever the umask
  ::chmod(path.c_str(), 0640);
  ASSERT_THAT(RewriteFile(path, Append("b"), Modes(0600, true)), IsOk());
  EXPECT_EQ(FileMode(path), 0640u);
  // A file of secrets is private after every write; so is its lock file while it lives.
  unsigned lock_mode = 0;
  ASSERT_THAT(
      RewriteFile(
          path,
          [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
            lock_mode = FileMode(path + ".lock");
            return current.value_or("") + "c\n";
          },
          Modes(0600, false)),
      IsOk());
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(lock_mode, 0600u);
  ::umask(022);
}

// A file linked from elsewhere (a dotfiles checkout): read and written where the link
// leads, the link stays, the target keeps its mode, and no file is left beside either.
TEST(RewriteFileTest, ALinkIsReadAndWrittenThrough) {
  TempHome home;
  std::filesystem::create_directories(home.Path("dotfiles"));
  std::filesystem::create_directories(home.Path(".app"));
  const std::string target = home.Path("dotfiles/app.yaml");
  const std::string link = home.Path(".app/app.yaml");
  WriteFile(target, "old\n");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(::symlink("../dotfiles/app.yaml", link.c_str()), 0);
  ASSERT_THAT(RewriteFile(link, Append("new")), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "old\nnew\n");
  EXPECT_EQ(FileMode(target), 0640u);
  EXPECT_EQ(EntryNames(home.Path("dotfiles")), std::set<std::string>{"app.yaml"});
  EXPECT_EQ(EntryNames(home.Path(".app")), std::set<std::string>{"app.yaml"});

  // Removed through the link: the file goes, the link stays, and the next write makes the
  // file again where the link leads.
  ASSERT_THAT(RemoveFileThroughLinks(link), IsOk());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_THAT(RemoveFileThroughLinks(link), IsOk());  // already gone
  ASSERT_THAT(RewriteFile(link, Append("again")), IsOk());
  EXPECT_EQ(ReadFile(target), "again\n");
}

TEST(RewriteFileTest, FailuresNameTheirStep) {
  TempHome home;
  std::vector<RewriteStep> steps;
  RewriteOptions options;
  options.what = "state file";
  options.on_error = [&](RewriteStep step, quorix::Error e) {
    steps.push_back(step);
    return quorix::Error::Wrap("state", std::move(e));
  };
  const std::string missing = home.Path("no/f");
  EXPECT_THAT(RewriteFile(missing, Append("x"), options),
              IsErrorWithMessage("state: lock state file: open " + missing +
                                 ".lock: no such file or directory"));
  const std::string dir = home.Path("d");
  std::filesystem::create_directories(dir);
  EXPECT_THAT(RewriteFile(dir, Append("x"), options),
              IsErrorWithMessage("state: read " + dir + ": not a regular file but a directory"));
  WriteFile(home.Path("plain"), "");
  RewriteOptions made = options;
  made.make_dirs = 0700;
  EXPECT_THAT(RewriteFile(home.Path("plain/f"), Append("x"), made),
              IsErrorWithMessage("state: mkdir " + home.Path("plain") + ": not a directory"));
  EXPECT_EQ(steps, (std::vector<RewriteStep>{RewriteStep::kLock, RewriteStep::kRead,
                                             RewriteStep::kMakeDirs}));

  // Missing directories are made when asked.
  ASSERT_THAT(RewriteFile(home.Path("a/b/f"), Append("x"), made), IsOk());
  EXPECT_EQ(FileMode(home.Path("a/b")) & 0700u, 0700u);
  EXPECT_EQ(ReadFile(home.Path("a/b/f")), "x\n");
}

TEST(RewriteFileTest, AFailedWriteLeavesTheOldContent) {
  TempHome home;
  const std::string path = home.Path("f");
  WriteFile(path, "old\n");
  std::vector<RewriteStep> steps;
  RewriteOptions options;
  options.on_error = [&](RewriteStep step, quorix::Error e) {
    steps.push_back(step);
    return e;
  };
  // Writes beyond a few bytes fail while the limit holds (the lock file's mark fits).
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit small = {24, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &small);
  quorix::Status s =
      RewriteFile(path, Append("a line far longer than the limit on file sizes"), options);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_THAT(s, IsErrorWithMessage(::testing::StartsWith("write " + path + ".tmp-")));
  EXPECT_EQ(steps, std::vector<RewriteStep>{RewriteStep::kWrite});
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"f"});
}

// A cache is dropped with the copy a write cut short left beside it, where any other file
// stops the rewrite: the change then finds no file, and the copy and the torn file are gone.
TEST(RewriteFileTest, ACacheIsDroppedWithTheCopyACutShortWriteLeft) {
  TempHome home;
  const std::string path = home.Path("credentials.yaml");
  WriteFile(path, "tokens:\n    a: {tok");
  // A copy of a writer that is gone (no process has pid 2^22 + 1, above any pid_max).
  const std::string copy = path + ".bak-4194305-0123456789abcdef";
  WriteFile(copy, "tokens: {}\n");
  EXPECT_FALSE(RewriteFile(path, Append("x: 1")));
  std::vector<std::string> dropped;
  std::optional<std::string> seen = "unset";
  ASSERT_THAT(
      RewriteCacheFile(
          path,
          [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
            seen = current;
            return std::string("tokens: {}\n");
          },
          {}, [&](const std::string& c) { dropped.push_back(c); }),
      IsOk());
  EXPECT_EQ(dropped, std::vector<std::string>{copy});
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_EQ(ReadFile(path), "tokens: {}\n");
  EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"credentials.yaml"});
}

// A cache whose locks another process holds is waited for only so long: then the rewrite
// gives up with an error of its own kind, before the change runs, the file as it was. The
// lock of the name and the content lock (taken through another name, a hard link) alike.
TEST(RewriteFileTest, ACacheHeldElsewhereIsGivenUpAfterItsPatience) {
  TempHome home;
  const std::string path = home.Path("credentials.yaml");
  const std::string linked = home.Path("linked.yaml");
  WriteFile(path, "tokens: {}\n");
  ASSERT_EQ(::link(path.c_str(), linked.c_str()), 0);
  struct Case {
    const char* holder;
    std::function<std::optional<std::variant<FileLock, ContentLock>>()> hold;
  };
  for (const Case& c : std::vector<Case>{
           {"the name's lock",
            [&]() -> std::optional<std::variant<FileLock, ContentLock>> {
              Result<FileLock> held = FileLock::Acquire(path + ".lock");
              if (!held) return std::nullopt;
              return std::variant<FileLock, ContentLock>(std::move(*held));
            }},
           {"the content lock through another name",
            [&]() -> std::optional<std::variant<FileLock, ContentLock>> {
              Result<ContentLock> held = ContentLock::Exclusive(linked);
              if (!held) return std::nullopt;
              return std::variant<FileLock, ContentLock>(std::move(*held));
            }},
       }) {
    SCOPED_TRACE(c.holder);
    const std::optional<std::string> before = ReadFile(path);
    std::optional<std::variant<FileLock, ContentLock>> held;
    // From another thread, as another process would hold it.
    std::thread([&] {
      if (auto h = c.hold()) held.emplace(std::move(*h));
    }).join();
    ASSERT_TRUE(held.has_value());
    bool ran = false;
    quorix::Status s = RewriteCacheFile(
        path,
        [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          ran = true;
          return std::string("tokens: {a: 1}\n");
        },
        {}, nullptr, std::chrono::milliseconds(200));
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is<LockWaitExpired>()) << s.error().Message();
    EXPECT_THAT(s.error().Message(), ::testing::StartsWith("lock file: lock "));
    EXPECT_FALSE(ran);
    EXPECT_EQ(ReadFile(path), before);
    // Released, the next rewrite goes through.
    std::thread([&] { held.reset(); }).join();
    EXPECT_THAT(RewriteCacheFile(path, Append("b: 2"), {}, nullptr), IsOk());
  }
  EXPECT_EQ(ReadFile(linked), "tokens: {}\nb: 2\nb: 2\n");
}

}  // namespace
}  // namespace quorix::fs
