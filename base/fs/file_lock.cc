#include "base/fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/file_calls.h"
#include "base/fs/file_io.h"
#include "base/fs/transient_files.h"

namespace quorix::fs {
namespace {

// Whether the file open as `fd` is the one at `path` now (a link there is not); false
// when nothing is there.
quorix::Result<bool> StillAtPath(int fd, const std::string& path) {
  struct stat held {};
  if (::fstat(fd, &held) != 0) return quorix::Fail(PathError("stat", path, errno));
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return quorix::Fail(PathError("stat", path, errno));
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int OpenRetried(FileCalls& calls, const std::string& path, int flags) {
  int fd;
  do {
    fd = calls.Open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether an open failed for want of the right to open the file so.
bool Refused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// The lock file at `path`, made 0600 when missing, open for flock; -1 and errno on failure.
// Never through a symbolic link (O_NOFOLLOW): a link there, dangling or not, would make or
// lock a file elsewhere. A lock file that cannot be opened for writing (another user's, left
// by a run under sudo that was killed; an immutable one) is locked through a descriptor
// open for reading, which flock takes as well. One that cannot be opened at all (another
// user's, mode 0600) is of no use to any run that may write the file it locks: it is
// removed, where this user may, and the caller starts again. Only a run of that other user
// still holding it would then not be excluded; it would otherwise block every write.
int OpenLockFile(FileCalls& calls, const std::string& path, bool* removed) {
  *removed = false;
  const int fd = OpenRetried(calls, path, O_RDWR | O_CREAT);
  if (fd >= 0 || !Refused(errno)) return fd;
  const int write_err = errno;
  const int read_fd = OpenRetried(calls, path, O_RDONLY);
  if (read_fd >= 0) return read_fd;
  if (errno == EACCES && calls.Unlink(path.c_str()) == 0) {
    *removed = true;
    return -1;
  }
  // Gone meanwhile, or closed to this user both ways: the failure to open it for writing.
  errno = write_err;
  return -1;
}

}  // namespace

quorix::Result<FileLock> FileLock::Acquire(const std::string& path) {
  FileCalls& calls = Calls();
  for (;;) {
    bool removed = false;
    const int fd = OpenLockFile(calls, path, &removed);
    if (removed) continue;
    if (fd < 0 && errno == ELOOP) {
      return quorix::Fail(quorix::Error::Of(
          SysError(ELOOP), "open " + path + ": a symbolic link, which a lock file never is"));
    }
    if (fd < 0) return quorix::Fail(PathError("open", path, errno));
    int rc;
    do {
      rc = calls.Flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int err = errno;
      calls.Close(fd);
      return quorix::Fail(PathError("flock", path, err));
    }
    quorix::Result<bool> current = StillAtPath(fd, path);
    if (current && *current) return FileLock(fd, path);
    // The holder before removed the file this one waited on: closing lets go of it.
    calls.Close(fd);
    if (!current) return quorix::Fail(current.error());
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), registered_(std::move(other.registered_)) {
  other.fd_ = -1;
  other.registered_.reset();
}

quorix::Status FileLock::Release() {
  if (fd_ < 0) return quorix::Ok();
  FileCalls& calls = Calls();
  const int fd = fd_;
  fd_ = -1;
  // Unregistered first: once removed, the path may name another holder's lock file.
  registered_.reset();
  // Removed while still locked: whoever waits on it then sees it gone and starts again.
  // Once the program's end has removed it, the path is no longer this lock's.
  if (!FileWritesFinished()) calls.Unlink(path_.c_str());
  const bool unlocked = calls.Flock(fd, LOCK_UN) == 0;
  const int unlock_err = errno;
  const bool closed = calls.Close(fd) == 0;
  if (!unlocked) return quorix::Fail(PathError("flock", path_, unlock_err));
  if (!closed) return quorix::Fail(PathError("close", path_, errno));
  return quorix::Ok();
}

}  // namespace quorix::fs
