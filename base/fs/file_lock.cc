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

// Whether the file open as `fd` is the one at `path` now; false when nothing is there.
quorix::Result<bool> StillAtPath(int fd, const std::string& path) {
  struct stat held {};
  if (::fstat(fd, &held) != 0) return quorix::Fail(PathError("stat", path, errno));
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return quorix::Fail(PathError("stat", path, errno));
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

quorix::Result<FileLock> FileLock::Acquire(const std::string& path) {
  FileCalls& calls = Calls();
  for (;;) {
    int fd;
    do {
      fd = calls.Open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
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
