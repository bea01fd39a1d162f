#include "vosdk/config/fileutil/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "vosdk/config/fileutil/file_io.h"

namespace vosdk::config::fileutil {

quorix::Result<FileLock> FileLock::Acquire(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return quorix::Fail(PathError("open", path, errno));
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    return quorix::Fail(PathError("flock", path, err));
  }
  return FileLock(fd, path);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

quorix::Status FileLock::Release() {
  if (fd_ < 0) return quorix::Ok();
  const int fd = fd_;
  fd_ = -1;
  const bool unlocked = ::flock(fd, LOCK_UN) == 0;
  const int unlock_err = errno;
  const bool closed = ::close(fd) == 0;
  if (!unlocked) return quorix::Fail(PathError("flock", path_, unlock_err));
  if (!closed) return quorix::Fail(PathError("close", path_, errno));
  return quorix::Ok();
}

}  // namespace vosdk::config::fileutil
