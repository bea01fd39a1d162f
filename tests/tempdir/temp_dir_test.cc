#include "tests/tempdir/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorix::testing {
namespace {

namespace fs = std::filesystem;

// Waits (a bounded while, for the sweeper to run) until `path` is gone.
bool GoneSoon(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct Child {
  pid_t pid;
  std::string path;  // what it reported
};

// Forks a child that runs `body`, then `_exit`s; returns once the descriptor it hands
// `body` is closed everywhere, with what was written to it.
Child Start(const std::function<void(int report)>& body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string path;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) path.append(buf, n);
  ::close(fds[0]);
  return {pid, path};
}

// Start, then waits for the child to end; returns the path it reported.
std::string InChild(const std::function<void(int report)>& body, int* status) {
  const Child child = Start(body);
  ::waitpid(child.pid, status, 0);
  return child.path;
}

void Report(int fd, const std::string& text) {
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

TEST(SweptTempDirTest, FolderGoesWithTheObject) {
  std::string path;
  {
    TempDir dir("quorix-tempdir-test");
    path = dir.path();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directories(dir.Path("a/b"));
    std::ofstream(dir.Path("a/b/file")) << "x";
    // A folder its test made unwritable goes too.
    fs::permissions(dir.Path("a"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(path));
}

// However the process that made the folder ends, the folder does not outlive it.
TEST(SweptTempDirTest, FolderGoesWithItsProcessHoweverItEnds) {
  struct Case {
    const char* name;
    void (*end)();
    bool signalled;
  };
  const Case cases[] = {
      {"_exit", [] { ::_exit(3); }, false},
      {"exit", [] { std::exit(4); }, false},
      {"abort", [] { std::abort(); }, true},
      {"SIGKILL", [] { ::kill(::getpid(), SIGKILL); }, true},
      {"SIGTERM", [] { ::kill(::getpid(), SIGTERM); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    const std::string path = InChild(
        [&](int report) {
          auto* dir = new TempDir("quorix-tempdir-test");  // never destroyed
          std::ofstream(dir->Path("file")) << "x";
          Report(report, dir->path());
          ::signal(SIGTERM, SIG_DFL);
          c.end();
        },
        &status);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(WIFSIGNALED(status), c.signalled);
    EXPECT_TRUE(GoneSoon(path)) << path;
  }
}

// The processes whose parent is `pid`, read from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold spaces and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == pid) children.push_back(std::stoi(name));
  }
  return children;
}

// A runner at its timeout kills the test and every process below it; the folder still goes.
TEST(SweptTempDirTest, FolderGoesWhenItsProcessIsKilledWithEveryProcessBelowIt) {
  const auto [pid, path] = Start([](int report) {
    auto* dir = new TempDir("quorix-tempdir-test");  // never destroyed
    Report(report, dir->path());
    ::pause();
  });
  ASSERT_FALSE(path.empty());
  ::kill(pid, SIGSTOP);  // no new children while the tree is read
  for (pid_t child : ChildrenOf(pid)) ::kill(child, SIGKILL);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(GoneSoon(path)) << path;
}

// A child forked without exec shares the folder: its own end removes nothing, and the
// folder stays while it still runs after its parent is gone.
TEST(SweptTempDirTest, ForkedChildNeitherRemovesNorLosesTheFolder) {
  TempDir dir("quorix-tempdir-test");
  {
    // The child destroys its copy of the object (as exit() would a static one).
    int status = 0;
    InChild(
        [&](int report) {
          dir.~TempDir();
          Report(report, "");
        },
        &status);
    EXPECT_TRUE(fs::is_directory(dir.path()));
  }
  int keep[2];
  ASSERT_EQ(::pipe(keep), 0);
  int status = 0;
  const std::string path = InChild(
      [&](int report) {
        auto* owned = new TempDir("quorix-tempdir-test");
        if (::fork() == 0) {
          // The grandchild lives on until the test closes `keep`.
          ::close(keep[1]);
          Report(report, owned->path());
          char c;
          (void)!::read(keep[0], &c, 1);
          ::_exit(0);
        }
        ::close(report);
        ::kill(::getpid(), SIGKILL);
      },
      &status);
  ::close(keep[0]);
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(WIFSIGNALED(status));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(fs::is_directory(path)) << "removed while a forked child still runs";
  ::close(keep[1]);
  EXPECT_TRUE(GoneSoon(path)) << path;
}

// The test program's own folder: TMPDIR and gtest's TempDir() point into it.
TEST(SweptTempDirTest, TestProgramWritesUnderAFolderOfItsOwn) {
  const char* tmpdir = std::getenv("TMPDIR");
  ASSERT_NE(tmpdir, nullptr);
  EXPECT_TRUE(fs::path(tmpdir).filename().string().starts_with("quorix-test-")) << tmpdir;
  EXPECT_EQ(fs::path(::testing::TempDir()), fs::path(std::string(tmpdir) + "/"));
}

}  // namespace
}  // namespace quorix::testing
