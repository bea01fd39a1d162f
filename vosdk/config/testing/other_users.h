// Acting as other users in the tests of the client's files (needs root): a body run in a
// child process as another user, its text passed back, and a folder of another user open
// to all in the machine's /tmp (a test's own temporary folder is closed to other users).
//
//   ForeignFolder folder(kOwner, kGroup, 0770);
//   const std::string path = folder.Place("config.yaml", "old\n", kOwner, kGroup, 0660);
//   EXPECT_EQ(RunAs(kMember, {kGroup}, [&] { return Save(path) ? "" : "failed"; }), "");
#ifndef QUORIX_VOSDK_CONFIG_TESTING_OTHER_USERS_H_
#define QUORIX_VOSDK_CONFIG_TESTING_OTHER_USERS_H_

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "vosdk/config/testing/temp_home.h"

namespace vosdk::config::testing {

/// Runs `body` in a child process as `uid` with the groups `groups` (root itself for 0);
/// the text `body` returns, passed back through a pipe, or "<child ended: N>" where the
/// child did not exit as it does after the body (N its wait status, 9 for SIGKILL).
inline std::string RunAs(uid_t uid, std::vector<gid_t> groups,
                         const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "<pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                     ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
      ::_exit(100);
    }
    const std::string told = body();
    (void)!::write(ends[1], told.data(), told.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string told;
  char buffer[512];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child ended: " + std::to_string(status) + ">";
  return told;
}

/// An open folder of the machine's /tmp, `dir`, owned by `uid`:`gid` with `mode`, removed
/// with all it holds; `dir` is empty where it could not be made so.
struct ForeignFolder {
  ForeignFolder(uid_t uid, gid_t gid, mode_t mode) {
    base = "/tmp/quorix-foreign-XXXXXX";
    if (::mkdtemp(base.data()) == nullptr || ::chmod(base.c_str(), 0755) != 0) base.clear();
    dir = base + "/d";
    if (::mkdir(dir.c_str(), mode) != 0 || ::chown(dir.c_str(), uid, gid) != 0 ||
        ::chmod(dir.c_str(), mode) != 0) {
      dir.clear();
    }
  }
  ~ForeignFolder() {
    std::error_code ignored;
    if (!base.empty()) std::filesystem::remove_all(base, ignored);
  }
  ForeignFolder(const ForeignFolder&) = delete;
  ForeignFolder& operator=(const ForeignFolder&) = delete;

  /// Makes `name` in the folder holding `text`, of `uid`:`gid` with `mode`; its path, or ""
  /// when it could not be made so.
  std::string Place(const std::string& name, const std::string& text, uid_t uid, gid_t gid,
                    mode_t mode) const {
    const std::string path = dir + "/" + name;
    WriteFile(path, text);
    if (::chown(path.c_str(), uid, gid) != 0 || ::chmod(path.c_str(), mode) != 0) return "";
    return path;
  }

  std::string base;
  std::string dir;
};

}  // namespace vosdk::config::testing

#endif  // QUORIX_VOSDK_CONFIG_TESTING_OTHER_USERS_H_
