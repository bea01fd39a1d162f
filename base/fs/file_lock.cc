#include "base/fs/file_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/file_calls.h"
#include "base/fs/file_io.h"
#include "base/fs/file_owner.h"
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

// Makes the lock file at `path` as a file of `owner`, open for flock; -1 and errno on
// failure, EEXIST when another process made it meanwhile. It is made under a temporary
// name, given its owner, and only then linked into place: a process of that owner never
// finds at the path a file it may not open. Where the file system has no links, it is made
// at the path and given its owner right after.
int MakeLockFileOf(FileCalls& calls, const std::string& path, const FileOwner& owner) {
  auto give = [&](int fd) {
    const int err = GiveOwner(fd, owner);
    errno = err;
    return err == 0;
  };
  const std::string temp = TemporaryName(path);
  TransientFile registered(temp);
  int fd = OpenRetried(calls, temp, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  int err = 0;
  bool linked = false;
  if (!give(fd)) {
    err = errno;
  } else if (calls.Link(temp.c_str(), path.c_str()) == 0) {
    linked = true;
  } else {
    err = errno;
  }
  calls.Unlink(temp.c_str());
  registered.Forget();
  if (linked) return fd;
  calls.Close(fd);
  if (err != EPERM && err != EOPNOTSUPP && err != EMLINK) {
    errno = err;
    return -1;
  }
  fd = OpenRetried(calls, path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  if (!give(fd)) {
    err = errno;
    calls.Unlink(path.c_str());
    calls.Close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// The lock file at `path` open for flock, made 0600 when missing (as a file of `owner`
// when there is one); -1 and errno on failure. Never through a symbolic link (O_NOFOLLOW):
// a link there, dangling or not, would make or lock a file elsewhere. A lock file that
// cannot be opened for writing (another user's 0644 one, an immutable one) is locked
// through a descriptor open for reading, which flock takes as well. One that cannot be
// opened at all is never removed: a process of its owner may hold it, and a new file in
// its place would let this one write beside it.
int OpenLockFile(FileCalls& calls, const std::string& path, const std::optional<FileOwner>& owner) {
  for (;;) {
    int fd = OpenRetried(calls, path, owner ? O_RDWR : O_RDWR | O_CREAT);
    if (fd >= 0) return fd;
    if (owner && errno == ENOENT) {
      fd = MakeLockFileOf(calls, path, *owner);
      if (fd >= 0 || errno != EEXIST) return fd;
      continue;
    }
    if (!Refused(errno)) return -1;
    const int write_err = errno;
    fd = OpenRetried(calls, path, O_RDONLY);
    if (fd >= 0) return fd;
    // Gone meanwhile, or closed to this user both ways: the failure to open it for writing.
    errno = write_err;
    return -1;
  }
}

// The failure to open the lock file at `path` with `err`, naming its owner when it is
// there: it is theirs to remove once no process of theirs holds it.
quorix::Error OpenFailure(const std::string& path, int err) {
  struct stat st {};
  if (!Refused(err) || ::lstat(path.c_str(), &st) != 0) return PathError("open", path, err);
  return quorix::Error::Of(
      LockFileRefused{},
      quorix::Error::Of(SysError(err),
                        fmt::format("open {}: {}: the lock file belongs to {} and may be held "
                                    "by another process; it is left as it is (remove it once "
                                    "no process of that user writes the file)",
                                    path, ErrnoText(err), UserText(st.st_uid))));
}

}  // namespace

quorix::Result<FileLock> FileLock::Acquire(const std::string& path) {
  FileCalls& calls = Calls();
  // A lock file made in a folder of another user (a run as root in the user's home) is
  // theirs, so that their own runs can open it.
  const std::optional<FileOwner> owner = OwnerOfNewFileIn(DirName(path));
  for (;;) {
    const int fd = OpenLockFile(calls, path, owner);
    if (fd < 0 && errno == ELOOP) {
      return quorix::Fail(quorix::Error::Of(
          SysError(ELOOP), "open " + path + ": a symbolic link, which a lock file never is"));
    }
    if (fd < 0) return quorix::Fail(OpenFailure(path, errno));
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
