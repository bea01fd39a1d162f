#include "base/fs/open_for_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/fs/dirs.h"
#include "base/fs/file_owner.h"
#include "base/fs/path_error.h"
#include "base/fs/write_target.h"

namespace quorix::fs {
namespace {

int OpenWriting(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

quorix::Result<int> OpenForWriting(const std::string& path, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    int fd = OpenWriting(path.c_str(), O_WRONLY | O_NOCTTY, 0);
    if (fd >= 0 || errno != ENOENT) {
      if (fd < 0) return quorix::Fail(PathError("open", path, errno));
      return fd;
    }
    // Made where the links lead, and only by this call, so that it is this process's to
    // give away.
    const std::string target = WriteTarget(path);
    fd = OpenWriting(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 16) continue;
      return quorix::Fail(PathError("open", path, errno));
    }
    if (std::optional<FileOwner> owner = OwnerOfNewFileIn(DirName(target))) {
      if (const int err = GiveOwner(fd, *owner); err != 0) {
        ::close(fd);
        ::unlink(target.c_str());
        return quorix::Fail(PathError("chown", path, err));
      }
    }
    return fd;
  }
}

}  // namespace quorix::fs
