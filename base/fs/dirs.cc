#include "base/fs/dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/fs/file_owner.h"
#include "base/fs/path_error.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

// The folder itself, never what a link in its place leads to.
int OpenFolder(const std::string& dir) {
  int fd;
  do fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

quorix::Status MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return quorix::Ok();
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return quorix::Ok();
    return quorix::Fail(PathError("mkdir", dir, ENOTDIR));
  }
  const std::string parent = DirName(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (quorix::Status s = MakeDirs(parent, mode); !s) return s;
  }
  if (::mkdir(dir.c_str(), mode) != 0) {
    if (errno == EEXIST) return quorix::Ok();
    return quorix::Fail(PathError("mkdir", dir, errno));
  }
  std::optional<FileOwner> owner = OwnerOfNewFileIn(parent);
  if (!owner) return quorix::Ok();
  // Through a descriptor of the folder just made: the owner of the parent could put a link
  // in its place meanwhile, and a change of owner by path would follow it.
  UniqueFd made(OpenFolder(dir));
  if (made.get() < 0 || ::fstat(made.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    return quorix::Ok();
  }
  if (const int err = GiveOwner(made.get(), *owner); err != 0) {
    return quorix::Fail(PathError("chown", dir, err));
  }
  return quorix::Ok();
}

std::string DirName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace quorix::fs
