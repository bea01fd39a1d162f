// An exclusive advisory lock (flock) on a lock file beside a file that several processes
// rewrite. The lock file lives only while a lock is held: the holder removes it before
// unlocking, so none stays in a folder that belongs to another program.
//
// Removing it lets a waiter that opened the file before the removal be granted the lock
// on a file no longer at the path, while a later process creates and locks a new one.
// So a lock counts only once the file it holds is still the one at the path; otherwise
// the waiter lets go and starts again. At any time one holder at most has the file at the
// path locked, and only that holder removes it.
#ifndef QUORIX_BASE_FS_FILE_LOCK_H_
#define QUORIX_BASE_FS_FILE_LOCK_H_

#include <optional>
#include <string>

#include "base/error.h"
#include "base/fs/transient_files.h"
#include "base/result.h"

namespace quorix::fs {

/// The kind of the error for a lock file this user may not open at all (another user's,
/// mode 0600): a process of that user may hold it, so it is neither removed nor passed by.
struct LockFileRefused : quorix::ErrorKind {};

/// Holds the lock while it lives. Two FileLocks on one path exclude each other, in one
/// process as in two.
class FileLock {
 public:
  /// Waits for the lock on `path` (made 0600 when missing, with the folder's owner and
  /// group when another user owns the folder; never through a symbolic link, "open <path>:
  /// a symbolic link, which a lock file never is"); a lock file this user may not write is
  /// locked through a descriptor open for reading, and one it may not open at all is an
  /// error of kind LockFileRefused naming its owner, the file left as it is. "open …",
  /// "flock …" or "stat …" errors.
  static quorix::Result<FileLock> Acquire(const std::string& path);

  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() { (void)Release(); }

  /// Removes the lock file, unlocks, then closes; a second call does nothing. A lock file
  /// that cannot be removed stays (exclusion does not depend on its removal).
  quorix::Status Release();

 private:
  FileLock(int fd, std::string path)
      : fd_(fd), path_(std::move(path)), registered_(std::in_place, path_) {}
  int fd_;
  std::string path_;
  std::optional<TransientFile> registered_;
};

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_LOCK_H_
