#include "tests/testmain/own_pid_namespace.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <iterator>

extern char** environ;

namespace quorix::testing {
namespace {

constexpr const char* kUnshare[] = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc",
                                    "--kill-child"};

// Whether unshare makes the namespace here: asked once, by a run of `true` in one.
bool NamespacesAllowed() {
  static const bool allowed = [] {
    std::vector<std::string> words(std::begin(kUnshare), std::end(kUnshare));
    words.push_back("/bin/true");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return allowed;
}

}  // namespace

std::vector<std::string> InOwnPidNamespace(std::vector<std::string> argv) {
  if (!NamespacesAllowed()) return argv;
  std::vector<std::string> out(std::begin(kUnshare), std::end(kUnshare));
  out.insert(out.end(), std::make_move_iterator(argv.begin()), std::make_move_iterator(argv.end()));
  return out;
}

}  // namespace quorix::testing
