// Locks on the content of a file the program rewrites, taken on the file itself, so that
// they hold through every name of it: a hard link reaches the same file but not the same
// `<name>.lock` (file_lock.h).
//
// Two locks, for two purposes:
//  - the content lock (flock on a descriptor of the file): a writer holds it beside the lock
//    of the name, from its read until its save is done (rewrite_file.h), so that writers
//    through every name exclude each other;
//  - the in-place mark (in_place_mark.h, a range lock of another kind): held only by a
//    write in place (save.h), from before its copy until the file is whole again. A reader
//    of the program's own files (ReadSettledFile) holds it shared while it reads, so that it
//    never meets a write in place half done, and waits for nothing else: a writer that
//    replaces the file by rename leaves it whole, the old file or the new one.
// The two kinds of lock are independent of each other, so a reader never waits for a writer
// that is still reading or computing, or that syncs a file it will rename. Anyone who may
// read the file may hold either shared (`flock -s`, a range lock), and a holder may be
// stopped: readers and writers alike wait for them a bounded time (lock_wait.h).
//
// Taken on the file found at the path and kept only while that is still the file there: a
// writer that waited on a file another one replaced meanwhile starts again on the new one.
#ifndef QUORIX_BASE_FS_CONTENT_LOCK_H_
#define QUORIX_BASE_FS_CONTENT_LOCK_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/fs/file_kinds.h"
#include "base/fs/left_copy.h"
#include "base/fs/lock_wait.h"
#include "base/fs/whole_read.h"
#include "base/result.h"

namespace quorix::fs {

/// The exclusive lock of a file's content while it lives.
class ContentLock {
 public:
  /// Waits for the exclusive lock of the file at `target` (a path with no symbolic link
  /// left to follow, as WriteTarget gives) through `wait` (lock_wait.h): a writer through
  /// another name holds it, and so may anyone who may read the file (`flock -s`). A file
  /// that is missing, is no regular file or that this user may not open for reading gets
  /// none, and nothing waits: its writers still exclude each other by the lock of its name.
  /// Said after a while, "Warning: waiting for another process to let go of its lock on
  /// <target>" (escaped); past the wait's patience an error of kind LockWaitExpired: "lock
  /// <target>: another process holds it and has not let go of it after 10 s". "flock
  /// <target>: …" errors.
  static quorix::Result<ContentLock> Exclusive(const std::string& target, LockWait& wait);
  /// The same with a wait of its own.
  static quorix::Result<ContentLock> Exclusive(const std::string& target);

  ContentLock(ContentLock&& other) noexcept;
  ContentLock(const ContentLock&) = delete;
  ContentLock& operator=(const ContentLock&) = delete;
  ContentLock& operator=(ContentLock&&) = delete;
  ~ContentLock();

  /// Whether a lock is held (false for a file that got none).
  bool held() const { return fd_ >= 0; }
  /// The locked file's descriptor (-1 where none is held), open for reading (at its start
  /// until it is read) and for writing where writable(), and the file as its lock found it
  /// (its fstat): a rewrite reads and saves through it rather than opening the file again.
  int fd() const { return fd_; }
  bool writable() const { return writable_; }
  const struct stat& found() const { return found_; }

 private:
  ContentLock(int fd, bool writable, const struct stat& found);
  int fd_;
  bool writable_;
  struct stat found_;
};

/// How long a reader waits for a write in place of the file it reads, and a run for the
/// locks of a cache that another run holds.
inline constexpr std::chrono::milliseconds kSettledReadPatience = kLockWaitPatience;

/// How long a reader waits before it says what it waits for.
inline constexpr std::chrono::milliseconds kSettledReadNoticeAfter = kLockWaitNoticeAfter;

/// The kind of the error of a reader that gave up waiting for a write in place: the file
/// may be incomplete while that write goes on; `copy` is the writer's copy of the content
/// before it (empty when none was found). An InterruptedWriteError, as a file left torn is.
struct WriteUnderWayError : InterruptedWriteError {
  using InterruptedWriteError::InterruptedWriteError;
};

/// How ReadSettledFile waits.
struct SettledRead {
  /// How long a write in place is waited for.
  std::chrono::milliseconds patience = kSettledReadPatience;
  /// After how long of waiting `on_wait` is called, once.
  std::chrono::milliseconds notice_after = kSettledReadNoticeAfter;
  /// Told the file's path when the reader has waited `notice_after`; null: a line on
  /// standard error, "Warning: waiting for another quorix write of <path> to finish" (the
  /// path escaped).
  std::function<void(const std::string& path)> on_wait;
};

/// The whole content of the file at `path` (its links followed), read as ReadWholeFile reads
/// it, under the shared in-place mark: a write in place under way is waited for up to
/// `how.patience` (a writer stopped for longer would keep every reader out), saying so once
/// after `how.notice_after`. A writer that replaces the file by rename is never waited for.
/// A thread that holds the file's content lock itself reads at once. Errors: those of
/// ReadWholeFile; past the patience, with the file left unread, one of kind
/// WriteUnderWayError: "read <target>: another quorix run is writing the file in place and
/// has not finished after 10 s; until it does, the file may be incomplete (its content
/// before that write is kept in <copy>): run the command again once that run has ended",
/// the copy named when it is beside `target` (a writer through another hard link keeps it
/// beside that name).
quorix::Result<std::string> ReadSettledFile(const std::string& path, const FileKind& kind,
                                            const SettledRead& how = {});

/// Called by ReadSettledFile with the path it reads once it holds the shared mark, right
/// before the read: tests install one to stop a reader there, as one stopped midway would
/// be; null (the default) does nothing.
using SettledReadHook = void (*)(const std::string& path);
void SetSettledReadHookForTesting(SettledReadHook hook);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_CONTENT_LOCK_H_
