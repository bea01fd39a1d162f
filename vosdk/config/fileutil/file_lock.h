// An exclusive advisory lock (flock) on a lock file beside a file that several processes
// rewrite. The lock file is created when missing and never removed: removing it would let
// a later process lock a new file while an earlier one still holds the old.
#ifndef QUORIX_VOSDK_CONFIG_FILEUTIL_FILE_LOCK_H_
#define QUORIX_VOSDK_CONFIG_FILEUTIL_FILE_LOCK_H_

#include <string>

#include "base/result.h"

namespace vosdk::config::fileutil {

/// Holds the lock while it lives. Two FileLocks on one path exclude each other, in one
/// process as in two.
class FileLock {
 public:
  /// Waits for the lock on `path` (made 0600 when missing); "open …" or "flock …" errors.
  static quorix::Result<FileLock> Acquire(const std::string& path);

  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() { (void)Release(); }

  /// Unlocks, then closes; a second call does nothing.
  quorix::Status Release();

 private:
  FileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace vosdk::config::fileutil

#endif  // QUORIX_VOSDK_CONFIG_FILEUTIL_FILE_LOCK_H_
