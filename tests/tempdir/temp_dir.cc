#include "tests/tempdir/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace quorix::testing {
namespace {

[[noreturn]] void Die(const char* what, int error) {
  std::fprintf(stderr, "temporary folder: %s: %s\n", what, std::strerror(error));
  std::abort();
}

std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? std::string(dir) : std::string("/tmp");
}

// Starts the shell that removes `dir` once every writer of the pipe whose read end is
// `read_end` has closed it. The shell runs in the background of one that exits at once, so
// it is nobody's child: a runner that kills the test with every process below it (ctest at
// a timeout) leaves it to do its work. It runs in a session of its own, out of reach of a
// signal to the test's process group, and holds none of the test's descriptors, so nobody
// waiting on the test's output waits on it.
void StartSweeper(int read_end, const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, read_end, 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  // `read` returns false only at the end of input: when the last writer is gone.
  std::string sh = "/bin/sh", c = "-c",
              script =
                  "(exec <&3 3<&-; while read -r _; do :; done; exec rm -rf -- \"$0\") & exit 0",
              arg = dir;
  char* argv[] = {sh.data(), c.data(), script.data(), arg.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) Die("start the sweeper", rc);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("start the sweeper", ECHILD);
}

void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  // A test may leave a folder unreadable or unwritable; its owner may remove it anyway.
  for (auto it = std::filesystem::recursive_directory_iterator(
           dir, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace

TempDir::TempDir(std::string_view prefix) : owner_(::getpid()) {
  std::string pattern = TempRoot() + "/" + std::string(prefix) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Die("mkdtemp", errno);
  path_ = pattern;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::rmdir(path_.c_str());
    Die("pipe", error);
  }
  StartSweeper(pipe[0], path_);
  ::close(pipe[0]);
  guard_ = pipe[1];
}

TempDir::~TempDir() {
  if (::getpid() != owner_) return;
  RemoveTree(path_);
  // The sweeper finds the folder gone and ends, once forked children still holding the
  // pipe have ended too.
  ::close(guard_);
}

std::string TempDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void UseProcessTempDir() {
  // Never destroyed: the sweeper removes it once the program and its forks are gone, after
  // every static destructor and at-exit handler that may still write there.
  static TempDir* dir = new TempDir("quorix-test");
  ::setenv("TMPDIR", dir->path().c_str(), 1);
  // gtest's ::testing::TempDir().
  ::setenv("TEST_TMPDIR", dir->path().c_str(), 1);
}

}  // namespace quorix::testing
