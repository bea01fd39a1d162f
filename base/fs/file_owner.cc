#include "base/fs/file_owner.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/fs/file_calls.h"

namespace quorix::fs {

std::optional<FileOwner> OwnerOfNewFileIn(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return std::nullopt;
  return FileOwner{st.st_uid, st.st_gid};
}

int GiveOwner(int fd, const FileOwner& owner) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (st.st_uid == owner.uid && st.st_gid == owner.gid) return 0;
  FileCalls& calls = Calls();
  if (calls.Fchown(fd, owner.uid, owner.gid) == 0) return 0;
  if (errno != EPERM) return errno;
  // Not allowed to give the file away: it stays this user's, in the owner's group if it
  // may (a member of that group).
  if (st.st_gid == owner.gid || calls.Fchown(fd, static_cast<uid_t>(-1), owner.gid) == 0 ||
      errno == EPERM) {
    return 0;
  }
  return errno;
}

std::string UserText(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd record {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return fmt::format("{} (uid {})", found->pw_name, uid);
  }
  return fmt::format("uid {}", uid);
}

}  // namespace quorix::fs
