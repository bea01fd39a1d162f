// Locks on the content of a file the program rewrites, taken on the file itself (flock on a
// descriptor of it), so that they hold through every name of it: a hard link reaches the same
// file but not the same `<name>.lock` (file_lock.h). A writer holds the exclusive one beside
// the lock of the name, from its read until its save is done (rewrite_file.h); a reader of
// the program's own files holds the shared one while it reads, so that it never meets a
// write in place half done. A replacement by rename needs no waiting: a reader has the old
// file or the new one, whole.
//
// Taken on the file found at the path and kept only while that is still the file there: a
// writer that waited on a file another one replaced meanwhile starts again on the new one.
#ifndef QUORIX_BASE_FS_CONTENT_LOCK_H_
#define QUORIX_BASE_FS_CONTENT_LOCK_H_

#include <sys/types.h>

#include <chrono>
#include <string>

#include "base/fs/file_kinds.h"
#include "base/result.h"

namespace quorix::fs {

/// The exclusive lock of a file's content while it lives.
class ContentLock {
 public:
  /// Waits for the exclusive lock of the file at `target` (a path with no symbolic link
  /// left to follow, as WriteTarget gives). A file that is missing, is no regular file or
  /// that this user may not open for reading gets none, and nothing waits: its writers
  /// still exclude each other by the lock of its name. "flock <target>: …" errors.
  static quorix::Result<ContentLock> Exclusive(const std::string& target);

  ContentLock(ContentLock&& other) noexcept;
  ContentLock(const ContentLock&) = delete;
  ContentLock& operator=(const ContentLock&) = delete;
  ContentLock& operator=(ContentLock&&) = delete;
  ~ContentLock();

  /// Whether a lock is held (false for a file that got none).
  bool held() const { return fd_ >= 0; }

 private:
  ContentLock(int fd, dev_t dev, ino_t ino);
  int fd_;
  dev_t dev_;
  ino_t ino_;
};

/// How long a reader waits for a write in place of the file it reads.
inline constexpr std::chrono::milliseconds kSettledReadPatience{10000};

/// The whole content of the file at `path` (its links followed), read as ReadWholeFile reads
/// it, under the shared lock of its content: a writer that holds the file is waited for up
/// to `patience` (a writer stopped for longer would keep every reader out), after which the
/// file is read as it is. A thread that holds the file's exclusive lock itself reads at once.
/// The errors of ReadWholeFile.
quorix::Result<std::string> ReadSettledFile(
    const std::string& path, const FileKind& kind,
    std::chrono::milliseconds patience = kSettledReadPatience);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_CONTENT_LOCK_H_
