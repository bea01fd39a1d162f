#include "vosdk/config/fileutil/rewrite_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "base/error_matchers.h"
#include "vosdk/config/fileutil/file_io.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::config::fileutil {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::Result;
using testing::FileMode;
using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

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

// Processes (and threads within each) appending at once: every line survives, and the
// only file left beside the target is its lock.
TEST(RewriteFileTest, ConcurrentWritersLoseNothing) {
  TempHome home;
  const std::string path = home.Path("shared.yaml");
  constexpr int kProcesses = 6;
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
            if (!RewriteFile(path, Append(line))) results[t] = 0;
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
  std::istringstream in(ReadFile(path).value_or(""));
  int count = 0;
  for (std::string line; std::getline(in, line); ++count) lines.insert(line);
  EXPECT_EQ(count, kProcesses * kThreads * kRounds);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kProcesses * kThreads * kRounds));
  EXPECT_EQ(Names(home.Dir()), (std::set<std::string>{"shared.yaml", "shared.yaml.lock"}));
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
  // Nothing to write into a missing file: it stays missing (the lock file is made).
  ASSERT_THAT(RewriteFile(path, record(std::nullopt)), IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(LockFileOf(path)));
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
  // A file of secrets is private after every write.
  ASSERT_THAT(RewriteFile(path, Append("c"), Modes(0600, false)), IsOk());
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(FileMode(LockFileOf(path)), 0600u);
  ::umask(022);
}

// A file linked from elsewhere (a dotfiles checkout): read and written where the link
// leads, the link stays, the target keeps its mode and gets no file beside it.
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
  EXPECT_EQ(Names(home.Path("dotfiles")), std::set<std::string>{"app.yaml"});
  EXPECT_EQ(Names(home.Path(".app")), (std::set<std::string>{"app.yaml", "app.yaml.lock"}));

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
              IsErrorWithMessage("state: read " + dir + ": is a directory"));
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
  // Writes beyond a few bytes fail while the limit holds.
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit small = {8, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &small);
  quorix::Status s = RewriteFile(path, Append("a line longer than the limit"), options);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_THAT(s, IsErrorWithMessage(::testing::StartsWith("write " + path + ".tmp-")));
  EXPECT_EQ(steps, std::vector<RewriteStep>{RewriteStep::kWrite});
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_EQ(Names(home.Dir()), (std::set<std::string>{"f", "f.lock"}));
}

}  // namespace
}  // namespace vosdk::config::fileutil
